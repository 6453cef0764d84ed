#include "window/TUpdateTHread.h"

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"
#include "net/LoadForecastXML.h"
#include "window/TWeatherVeskelWND.h"

#include <utility>

namespace nimbora {

TUpdateTHread::TUpdateTHread(std::int32_t townId, TDownloadParams params, TDownloadCancel& cancel,
                             HWND window)
    : TownID(townId), params_(std::move(params)), cancel_(cancel), window_(window),
      thread_([this] { Execute(); }) {}

TUpdateTHread::~TUpdateTHread() {
    WaitFor();
}

void TUpdateTHread::WaitFor() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TUpdateTHread::Execute() {
    TraceLog("TUpdateTHread.Execute");
    try {
        TForecastText result = LoadForecastXML(TownID, params_, &cancel_);
        if (!result.ServiceProblem.empty()) {
            TraceLog(result.ServiceProblem.c_str()); // the last good feed stays
        }
        Result = std::move(result); // the window reports a cache problem
    } catch (...) {
        Result = {}; // the window shows its load-error text
    }
    // The window may be gone by now; a post to a destroyed window is dropped.
    PostMessageA(window_, kUpdateDoneMessage, reinterpret_cast<WPARAM>(this), 0);
}

} // namespace nimbora
