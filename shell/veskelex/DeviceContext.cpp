// The desktop's device context: enough for font sizes (pixels per inch) and MulDiv.

#include "host/SystemServices.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct DesktopContext {
    int Unused;
};
DesktopContext desktopContext{0};

constexpr int kLogPixelsX = 88;

} // namespace

extern "C" VESKEL_EXPORT HDC VESKEL_STDCALL GetDC(HWND window) {
    if (window != nullptr && !IsWindow(window)) {
        return nullptr;
    }
    return reinterpret_cast<HDC>(&desktopContext);
}

extern "C" VESKEL_EXPORT int VESKEL_STDCALL ReleaseDC(HWND, HDC dc) {
    return dc == reinterpret_cast<HDC>(&desktopContext) ? 1 : 0;
}

extern "C" VESKEL_EXPORT int VESKEL_STDCALL GetDeviceCaps(HDC dc, int index) {
    if (dc != reinterpret_cast<HDC>(&desktopContext)) {
        return 0;
    }
    if (index == LOGPIXELSY || index == kLogPixelsX) {
        // Fonts are made before and without a window system too: then the usual screen's.
        nimbora::shell::WindowSystem* system = nimbora::shell::WindowSystem::IfRunning();
        return system ? system->PixelsPerInch() : 96;
    }
    return 0;
}

extern "C" VESKEL_EXPORT int VESKEL_STDCALL MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c;
    // Round half away from zero.
    std::int64_t quotient = product / divisor;
    const std::int64_t remainder = product % divisor;
    if (std::llabs(remainder) * 2 >= std::llabs(divisor)) {
        quotient += ((product < 0) == (divisor < 0)) ? 1 : -1;
    }
    if (quotient > INT32_MAX || quotient < INT32_MIN) {
        return -1;
    }
    return static_cast<int>(quotient);
}
