// CreateVeskelWND of host/VeskelEx.h.

#include "host/VeskelEx.h"
#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"

#include <memory>

// Creates a skinned window at x, y with an empty rectangle and returns its skin object. The raw
// pointer is taken before ownership moves to the window system, so it is valid only while that
// window exists. The third and seventh arguments are not used.
extern "C" VESKEL_EXPORT VeskelWND* VESKEL_CDECL CreateVeskelWND(std::int32_t x, std::int32_t y,
                                                                 std::uint32_t, std::int32_t zOrder,
                                                                 std::uint32_t flags,
                                                                 WNDPROC windowProc, std::uint32_t,
                                                                 std::int32_t transparent) {
    nimbora::shell::WindowSystem& ws = nimbora::shell::WindowSystem::StartedOrStandIn();
    auto skin = std::make_unique<nimbora::shell::SkinnedWindow>(flags, zOrder, transparent);
    nimbora::shell::SkinnedWindow* object = skin.get();
    ws.CreateWindow(windowProc, std::move(skin), RECT{x, y, x, y});
    return object; // hidden, no size until its background is loaded
}
