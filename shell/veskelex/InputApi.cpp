// Cursor position and hover and leave tracking of host/SystemServices.h.

#include "host/SystemServices.h"
#include "shell/veskelex/WindowSystem.h"

using nimbora::shell::WindowSystem;

namespace {
// The size of the record on a 32-bit target, which plug-ins documented for it pass.
constexpr DWORD kTrackMouseEventSize32 = 16;
} // namespace

extern "C" {

VESKEL_EXPORT BOOL VESKEL_STDCALL GetCursorPos(POINT* point) {
    if (!point) {
        return 0;
    }
    *point = WindowSystem::StartedOrStandIn().Input().Cursor();
    return 1;
}

VESKEL_EXPORT BOOL VESKEL_STDCALL TrackMouseEvent(TRACKMOUSEEVENT* request) {
    if (!request ||
        (request->cbSize != sizeof(TRACKMOUSEEVENT) && request->cbSize != kTrackMouseEventSize32)) {
        return 0;
    }
    return WindowSystem::StartedOrStandIn().Input().Track(*request) ? 1 : 0;
}

} // extern "C"
