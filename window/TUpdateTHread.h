#pragma once
// The refresh thread of one forecast window: downloads the town's feed and reports its end
// to the window's main window by posting kUpdateDoneMessage, without waiting for anybody.
//
// Threads: created, waited for and released on the user-interface thread; Execute runs on
// its own thread and touches nothing of the window's: its own fields, and what a download
// reads (DownloadParams, the environment for the cache folder, the cancel state, all only
// read or locked).

#include "forecast/DateTime.h"
#include "host/Platform.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace nimbora {

class TUpdateTHread {
public:
    // Starts running at once; on its end it posts kUpdateDoneMessage to `window` with this
    // object in wParam.
    TUpdateTHread(std::int32_t townId, HWND window);
    // Waits for the thread to end.
    ~TUpdateTHread();
    TUpdateTHread(const TUpdateTHread&) = delete;
    TUpdateTHread& operator=(const TUpdateTHread&) = delete;

    // Waits for the thread to end; the results may be read afterwards.
    void WaitFor();

    const std::int32_t TownID;
    std::string ResultText;
    TDateTime ResultLoadTime = 0;

private:
    void Execute();

    HWND window_;
    std::thread thread_;
};

} // namespace nimbora
