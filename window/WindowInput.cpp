// Input of a forecast window: double-click, the context menu and its commands, the extended
// hint on hover, and the end of a move.

#include "lang/nimbora_lang.h"
#include "window/TWeatherVeskelWND.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace nimbora {
namespace {

// ShowMenu puts these identifiers on the menu items and WindowProc switches on them when a choice
// comes back, so both must use the same values. They have to fit in 16 bits, because WindowProc
// keeps only the low word of wParam.
enum : UINT {
    kCommandSetup = 1025,
    kCommandUpdate = 1026,
    kCommandDetail = 1027,
    kCommandUpdateAll = 1028,
    kCommandDetailAll = 1029,
};

// The longest module name the settings record carries; a longer one is cut there.
constexpr std::size_t kMaxModuleNameBytes = kOpenSettingsRecordSize - 2;

} // namespace

// Returns 0 for handled and unhandled messages alike, so the result does not tell a caller whether
// anything was done.
LRESULT TWeatherVeskelWND::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_COMMAND:
        switch (static_cast<UINT>(wParam & 0xFFFF)) {
        case kCommandSetup: {
            // Zero-filled, so the text stays terminated: the slash takes one byte and the name at
            // most the size minus 2, which leaves at least one zero at the end. With no module
            // name the record is just "/".
            std::array<char, kOpenSettingsRecordSize> record{};
            record[0] = '/';
            if (ModuleName != nullptr) {
                std::memcpy(record.data() + 1, ModuleName,
                            strnlen(ModuleName, kMaxModuleNameBytes));
            }
            // SendMessageA returns only after the host has processed the message, so the record
            // may live on this stack; a posted message would outlive it.
            SendMessageA(HostWindow, HostMsgOpenSettings, 0,
                         reinterpret_cast<LPARAM>(record.data()));
            break;
        }
        case kCommandUpdate:
            UpdateForecast();
            break;
        case kCommandDetail:
            OpenURL();
            break;
        case kCommandUpdateAll:
            group_.UpdateAll();
            break;
        case kCommandDetailAll:
            group_.OpenAll();
            break;
        default:
            break;
        }
        break;
    case WM_MOUSEMOVE:
        // Mouse moves arrive in streams, and the flag lets only the first one request tracking.
        // Showing or hiding the hint clears it, so a later move can ask again.
        if (module_.Options.UseExtHint && !module_.HoverTracking) {
            module_.HoverTracking = true;
            TRACKMOUSEEVENT request{};
            request.cbSize = 16; // the structure's size on the shell's 32-bit platform
            request.dwFlags = TME_HOVER | TME_LEAVE;
            request.hwndTrack = window;
            request.dwHoverTime = HOVER_DEFAULT;
            TrackMouseEvent(&request);
        }
        break;
    case WM_LBUTTONDBLCLK:
        OpenURL();
        break;
    case WM_RBUTTONDOWN:
        ShowMenu();
        break;
    case WM_EXITSIZEMOVE:
        try {
            group_.EndMove();
        } catch (...) {
            // a failed save must not reach the shell's message loop
        }
        break;
    case WM_MOUSEHOVER:
        if (module_.Options.UseExtHint && HintWindow != nullptr) {
            // A nonzero user flag marks the hint as already shown, so a repeated hover neither
            // moves nor shows it again until WM_MOUSELEAVE resets the flag.
            if (HintWindow->GetUserFlag() != 0) {
                break;
            }
            HintWindow->SetUserFlag(1);
            RECT main{};
            GetWindowRect(MainWindow->GetHandle(), &main);
            // The hint's position is the main window's lower left corner: for a window spanning
            // 100,50 to 300,200 it is 100,200.
            HintWindow->SetPosition(main.left, main.bottom);
            HintWindow->SetVisible(1);
            module_.HoverTracking = false;
        }
        break;
    case WM_MOUSELEAVE:
        if (module_.Options.UseExtHint && HintWindow != nullptr) {
            HintWindow->SetUserFlag(0);
            HintWindow->SetVisible(0);
            module_.HoverTracking = false;
        }
        break;
    default:
        break;
    }
    return 0;
}

void TWeatherVeskelWND::ShowMenu() {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    AppendMenuA(menu, MF_STRING, kCommandUpdate, MenuUpdateText);
    AppendMenuA(menu, MF_STRING, kCommandDetail, MenuDetailText);
    if (module_.Options.SeveralTowns) {
        AppendMenuA(menu, MF_STRING, kCommandUpdateAll, MenuUpdateAllText);
        AppendMenuA(menu, MF_STRING, kCommandDetailAll, MenuDetailAllText);
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kCommandSetup, MenuSetupText);
    POINT at{};
    GetCursorPos(&at);
    // Without TPM_RETURNCMD the choice reaches the owner window as WM_COMMAND. The call returns
    // once the menu has closed, so the menu can be destroyed right after it.
    TrackPopupMenu(menu, 0, at.x, at.y, 0, MainWindow->GetHandle(), nullptr);
    DestroyMenu(menu);
}

} // namespace nimbora
