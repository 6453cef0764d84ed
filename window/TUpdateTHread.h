#pragma once
// The refresh thread of one forecast window: downloads the town's feed and reports its end
// to the window's main window by posting kUpdateDoneMessage, without waiting for anybody.
//
// Threads: created, waited for and released on the user-interface thread; Execute runs on
// its own thread and touches nothing of the window's: its own fields (among them its copy of
// the download parameters), and what a download reads (the environment for the cache folder,
// the cancel state, both only read or locked).

#include "forecast/DateTime.h"
#include "host/Platform.h"
#include "net/DownloadCancel.h"
#include "net/DownloadParams.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace nimbora {

class TUpdateTHread {
public:
    // Starts running at once, downloading with `params` under the `cancel` switch (which
    // outlives the thread); on its end it posts kUpdateDoneMessage to `window` with this
    // object in wParam.
    TUpdateTHread(std::int32_t townId, TDownloadParams params, TDownloadCancel& cancel,
                  HWND window);
    // Waits for the thread to end.
    ~TUpdateTHread();
    TUpdateTHread(const TUpdateTHread&) = delete;
    TUpdateTHread& operator=(const TUpdateTHread&) = delete;

    // Waits for the thread to end; the results may be read afterwards.
    void WaitFor();

    const std::int32_t TownID;
    std::string ResultText;
    TDateTime ResultLoadTime = 0;
    // Why the feed in ResultText could not be kept in the cache; empty when it was.
    std::string ResultCacheProblem;

private:
    void Execute();

    const TDownloadParams params_;
    TDownloadCancel& cancel_;
    HWND window_;
    std::thread thread_; // last: it starts when everything else is in place
};

} // namespace nimbora
