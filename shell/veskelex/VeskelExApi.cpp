// CreateVeskelWND of host/VeskelEx.h.

#include "host/VeskelEx.h"
#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"

#include <memory>

extern "C" VESKEL_EXPORT VeskelWND* VESKEL_CDECL CreateVeskelWND(std::int32_t x, std::int32_t y,
                                                                 std::uint32_t, std::int32_t zOrder,
                                                                 std::uint32_t flags,
                                                                 WNDPROC windowProc, std::uint32_t,
                                                                 std::int32_t transparent) {
    nimbora::WindowSystem& ws = nimbora::WindowSystem::StartedOrStandIn();
    auto skin = std::make_unique<nimbora::SkinnedWindow>(flags, zOrder, transparent);
    nimbora::SkinnedWindow* object = skin.get();
    ws.CreateWindow(windowProc, std::move(skin), RECT{x, y, x, y});
    return object; // hidden, no size until its background is loaded
}
