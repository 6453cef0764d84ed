// The SDK's font and colour helpers and its trace hook (shell/veskelex/PluginLog.h).

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"
#include "shell/veskelex/PluginLog.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

extern "C" {

VESKEL_EXPORT HFONT VESKEL_STDCALL CreateCfgFont(const TCfgFont* font) {
    if (font == nullptr) {
        return nullptr;
    }
    // A face that fills its 32 bytes has no terminating zero of its own.
    char face[sizeof font->FaceName];
    std::memcpy(face, font->FaceName, sizeof face);
    face[sizeof face - 1] = '\0';

    const HDC desktop = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(desktop, LOGPIXELSY);
    ReleaseDC(nullptr, desktop);

    // Negated in 64 bits: a stored size can make MulDiv give INT_MIN; the weight of a huge
    // style does not fit 32 bits either.
    const int height =
        ClampToInt(-static_cast<std::int64_t>(MulDiv(font->PointSize, pixelsPerInch, 72)));
    const int weight = ClampToInt(static_cast<std::int64_t>(font->Style / 100) * 700);
    const DWORD italic = (font->Style & 16) != 0 ? 1 : 0;
    const DWORD underline = (font->Style & 1) != 0 ? 1 : 0;
    return CreateFontA(height, 0, 0, 0, weight, italic, underline, 0,
                       static_cast<DWORD>(font->CharSet), 0, 0, 0, 0, face);
}

VESKEL_EXPORT std::uint32_t VESKEL_STDCALL SwapRB(std::uint32_t color) {
    return ((color & 0x0000FFu) << 16) | (color & 0x00FF00u) | ((color >> 16) & 0x0000FFu);
}

// Nothing the plug-in traces is lost: the system log has it, a terminal shows it.
VESKEL_EXPORT void VESKEL_STDCALL TraceLog(const char* message) {
    nimbora::shell::LogPluginLine(nimbora::shell::LogPriority::Trace,
                                  message != nullptr ? message : "");
}

} // extern "C"
