// A small plug-in that uses every window-system service and every slot of the window object
// that the forecast plug-in uses, so that the shell can be tested end to end on its own.
//
// One window with a background, an icon, a text canvas and a hint; a hidden second window
// shown on hover under the first (like the extended hint); a 59-second timer; a context menu
// whose items refresh on a worker thread, open an address, show an error box and open the
// settings; the position is saved when a move ends. It includes host/ only.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "host/st_api.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Names the section for each store access here and is also handed out in pluginInfo, so reads and
// writes stay under one name.
constexpr const char* kSection = "TestPlugin";
constexpr UINT kRefreshDone = WM_USER + 1;
// WindowProc keeps the low 16 bits of the command's wParam, so each menu id must be distinct and
// below 65536.
constexpr UINT_PTR kMenuUpdate = 1026;
constexpr UINT_PTR kMenuDetail = 1027;
constexpr UINT_PTR kMenuSetup = 1025;
constexpr UINT_PTR kMenuError = 1030;
constexpr const char* kDetailUrl = "http://nimbora.example/towns/27612.htm";

// Windows-1251 texts.
constexpr const char* kGreeting = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!"; // Привет, мир!
constexpr const char* kUpdate = "\xCE\xE1\xED\xEE\xE2\xE8\xF2\xFC";          // Обновить
constexpr const char* kMain = "\xCE\xF1\xED\xEE\xE2\xED\xFB\xE5";            // Основные
constexpr const char* kFont = "\xD8\xF0\xE8\xF4\xF2";                        // Шрифт
// A town name as a feed in UTF-8 would give it.
constexpr const char* kTown = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"; // Москва

// The order matches the numbers InitGlobalModule tests for Mode: 0 adds no flag, 1 adds VWF_LOCKED
// and 2 adds VWF_GHOST.
const char* const kModeChoices[] = {"Normal", "Locked", "Ghost"};

// Apart from the heading, each entry's first string is a key that ReadSettings or InitGlobalModule
// reads, so a renamed key must change there too.
TSettingItem settingItems[] = {
    {"Caption", skSectionHeading, kMain, 0, 0, nullptr},
    {"Pictures", skFolder, "Pictures folder", 0, 0, nullptr},
    {"Greeting", skText, "Greeting", 0, 0, nullptr},
    {"Mode", skList, "Mode", 0, 2, kModeChoices},
    {"X", skNumber, "X", 0, 0, nullptr},
    {"Y", skNumber, "Y", 0, 0, nullptr},
    {"IconXY", skPoint, "Icon", 0, 0, nullptr},
    {"TextRect", skRectangle, "Text", 0, 0, nullptr},
    {"Font", skFont, kFont, 0, 0, nullptr},
    {"Transparent", skTransparency, "Transparency", 0, 0, nullptr},
};

// Has static storage because GetPluginInfo returns its address. The item count is computed from
// the array, ten at present, so adding an entry needs no change here.
TPluginInfo pluginInfo = {
    static_cast<std::int32_t>(sizeof(TPluginInfo)),
    "Veskel test plug-in",
    "A plug-in for testing the shell.\r\nIt uses every service.",
    kSection,
    static_cast<std::int32_t>(sizeof settingItems / sizeof settingItems[0]),
    settingItems,
};

// Everything that lives from InitGlobalModule to DoneModule. There is no lock: the worker thread
// receives a copied window handle and touches none of these fields.
struct State {
    THostInfo Host{};
    VeskelWND* Main = nullptr;
    VeskelWND* Hint = nullptr;
    HFONT TextFont = nullptr;
    HFONT HintFont = nullptr;
    TCfgFont Font{};
    std::string Pictures;
    std::string Greeting;
    POINT IconXy{8, 8};
    RECT TextRect{44, 8, 156, 80};
    // True from a mouse move that asked for hover and leave until either message arrives, so the
    // moves in between do not ask again.
    bool Tracking = false;
    int Ticks = 0;
    int Updates = 0;
    std::thread Worker;
    // Set before the worker starts and cleared after it is joined. Assigning to Worker while it is
    // still joinable would terminate the process.
    bool Working = false;
};

// Null outside the span between InitGlobalModule and DoneModule. It also identifies the window:
// WindowProc compares it with the window's user data.
State* state = nullptr;
// One handle shared by all store access, so each open must be closed before the next one starts.
TCfgHandle cfg{};

// Needs ReadSettings to have filled Pictures. The result is a temporary, so its c_str() is good
// just until the end of the calling expression.
std::string Picture(const char* name) {
    return state->Pictures + "\\" + name;
}

// SendMessageA returns after the host has handled the message, so the host hears of the box before
// it opens and again once it has closed.
void ShowError(const std::string& text) {
    SendMessageA(state->Host.HostWindow, HostMsgBeforeModal, 0, 0);
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONWARNING | MB_TOPMOST);
    SendMessageA(state->Host.HostWindow, HostMsgAfterModal, 0, 0);
}

// Rebuilds the whole hint from the counters, with \r between lines. snprintf cuts a text that
// would pass 255 characters.
void UpdateHint() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[256];
    std::snprintf(text, sizeof text, "Town: %s\rTicks: %d\rUpdates: %d\rUTC: %02d:%02d", kTown,
                  state->Ticks, state->Updates, now.wHour, now.wMinute);
    state->Main->SetLayerHint(0, text);
}

// The text canvas over the whole background, with the greeting and the town.
void DrawText(const std::string& extra) {
    VeskelWND* w = state->Main;
    RECT back{};
    w->GetLayerRect(0, &back);
    // The canvas is replaced instead of drawn over, since new text on the old canvas would mix
    // with what was there.
    w->DeleteLayer(2);
    const int layer = w->InsertCanvas(2, 0, 0, back.right, back.bottom, kLayerBlend, kCanvasClear);
    const std::string text = state->Greeting + "\r" + kTown + extra;
    w->DrawLayerText(layer, text.c_str(), &state->TextRect, state->TextFont, 0,
                     SwapRB(state->Font.Color), state->Font.Effect,
                     SwapRB(state->Font.EffectColor));
}

// First half of a refresh: shows the waiting icon and starts the worker. FinishRefresh does the
// rest when kRefreshDone reaches WindowProc.
void StartRefresh() {
    if (state->Working) {
        return; // one refresh at a time
    }
    VeskelWND* w = state->Main;
    w->DeleteLayer(1);
    w->InsertPicture(1, state->IconXy.x, state->IconXy.y, Picture("9.png").c_str(), kLayerBlend,
                     kPictureFromFile);
    w->Redraw();
    state->Working = true;
    // Read here, on the interface thread, so that the worker needs neither the window object nor
    // state.
    const HWND target = w->GetHandle();
    state->Worker = std::thread([target] {
        // Stands for a download: some work off the interface thread, then the completion.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Posted, not sent: a send would wait for the interface thread, which may itself be
        // waiting in DoneModule to join this worker.
        PostMessageA(target, kRefreshDone, 0, 0);
    });
}

// Runs on the interface thread. Posting is the worker's last act, so the join is short, and it
// leaves Worker free to be assigned by the next refresh. The counter rises before the text is
// drawn, so the first refresh shows "Update 1".
void FinishRefresh() {
    if (state->Worker.joinable()) {
        state->Worker.join();
    }
    state->Working = false;
    ++state->Updates;
    DrawText("\rUpdate " + std::to_string(state->Updates));
    VeskelWND* w = state->Main;
    w->DeleteLayer(1);
    w->InsertPicture(1, state->IconXy.x, state->IconXy.y, Picture("0.png").c_str(), kLayerBlend,
                     kPictureFromFile);
    UpdateHint();
    w->Redraw();
}

// Stores the window's top left corner under the keys InitGlobalModule reads at the next start,
// then puts the hint back under the moved window: with a rectangle from (100, 50) to (260, 138),
// the hint goes to (100, 138).
void SavePosition() {
    RECT r{};
    GetWindowRect(state->Main->GetHandle(), &r);
    OpenCFGw(state->Host.ConfigStore, &cfg);
    FindSection(kSection, kSectionWrite, &cfg);
    SetCFGInt("X", r.left, &cfg);
    SetCFGInt("Y", r.top, &cfg);
    CloseCFGw(state->Host.ConfigStore, 0, &cfg);
    if (state->Hint) {
        state->Hint->SetPosition(r.left, r.bottom);
    }
}

// Without TPM_RETURNCMD the choice comes back to the window as WM_COMMAND and ends in OnCommand,
// so the menu can be destroyed as soon as tracking returns.
void ShowMenu(HWND window) {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kMenuUpdate, kUpdate);
    AppendMenuA(menu, MF_STRING, kMenuDetail, "Detail...");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuError, "Error box");
    AppendMenuA(menu, MF_STRING, kMenuSetup, "Setup");
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(menu, 0, at.x, at.y, 0, window, nullptr);
    DestroyMenu(menu);
}

void OnCommand(UINT_PTR id) {
    switch (id) {
    case kMenuUpdate:
        StartRefresh();
        break;
    case kMenuDetail:
        ShellExecuteA(nullptr, "open", kDetailUrl, nullptr, nullptr, SW_SHOW);
        break;
    case kMenuError:
        ShowError("Oops \rsomething went wrong");
        break;
    case kMenuSetup: {
        // Builds, for a module named "TestPlugin", the text "/TestPlugin". The local string
        // outlives its use because SendMessageA waits for the handler.
        const std::string record = std::string("/") + state->Host.ModuleEntry->ModuleName;
        SendMessageA(state->Host.HostWindow, HostMsgOpenSettings, 0,
                     reinterpret_cast<LPARAM>(record.c_str()));
        break;
    }
    default:
        break;
    }
}

LRESULT VESKEL_STDCALL WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // Drops messages that come before InitGlobalModule has stored the pointer in the window. The
    // null test is needed as well, because empty user data equals a null state.
    if (reinterpret_cast<State*>(GetWindowLongPtrA(window, GWL_USERDATA)) != state || !state) {
        return 0;
    }
    switch (message) {
    case kRefreshDone:
        FinishRefresh();
        break;
    case WM_COMMAND:
        OnCommand(wParam & 0xFFFF);
        break;
    case WM_MOUSEMOVE:
        if (!state->Tracking) {
            state->Tracking = true;
            TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window,
                                    HOVER_DEFAULT};
            TrackMouseEvent(&request);
        }
        break;
    case WM_MOUSEHOVER:
        // The user flag marks the hint as already shown, so a further hover does not place it
        // again; WM_MOUSELEAVE resets it.
        if (state->Hint && state->Hint->GetUserFlag() == 0) {
            state->Hint->SetUserFlag(1);
            RECT r{};
            GetWindowRect(window, &r);
            state->Hint->SetPosition(r.left, r.bottom);
            state->Hint->SetVisible(1);
        }
        // The hover has used up its request, so the next move must be free to make a new one.
        state->Tracking = false;
        break;
    case WM_MOUSELEAVE:
        if (state->Hint) {
            state->Hint->SetUserFlag(0);
            state->Hint->SetVisible(0);
        }
        state->Tracking = false;
        break;
    case WM_LBUTTONDBLCLK:
        ShellExecuteA(nullptr, "open", kDetailUrl, nullptr, nullptr, SW_SHOW);
        break;
    case WM_RBUTTONDOWN:
        ShowMenu(window);
        break;
    case WM_EXITSIZEMOVE:
        SavePosition();
        break;
    default:
        break;
    }
    return 0;
}

// Uses state and Main without a test, so the timer must start after both exist and be killed
// before either goes.
void VESKEL_STDCALL TimerProc(HWND, UINT, UINT_PTR, DWORD) {
    ++state->Ticks;
    UpdateHint();
}

void ReadSettings() {
    OpenCFGr(state->Host.ConfigStore, &cfg);
    FindSection(kSection, kSectionRead, &cfg);
    // Reused for each text, so a value is copied into its string before the next read overwrites
    // it.
    char buffer[261];
    GetCFGString("Pictures", TEST_PLUGIN_PICTURES, buffer, sizeof buffer, &cfg);
    state->Pictures = buffer;
    GetCFGString("Greeting", kGreeting, buffer, sizeof buffer, &cfg);
    state->Greeting = buffer;
    GetCFGPoint("IconXY", &state->IconXy, &cfg);
    GetCFGRect("TextRect", &state->TextRect, &cfg);
    std::strcpy(state->Font.FaceName, "DejaVu Sans");
    state->Font.PointSize = 10;
    state->Font.Style = 100; // bold
    state->Font.CharSet = 204;
    state->Font.Color = 0xFFFFFF;
    state->Font.Effect = teShadow;
    state->Font.EffectColor = 0x000000;
    // Only a stored font replaces these; the store has defaults of its own for a missing one.
    GetCFGString("Font", "", buffer, sizeof buffer, &cfg);
    if (buffer[0] != '\0') {
        GetCFGFontEx("Font", &state->Font, &cfg);
    }
    // Created after the defaults and any stored font are settled. FontHandle and TextFont hold the
    // same handle, so DoneModule deletes it through TextFont alone.
    state->Font.FontHandle = CreateCfgFont(&state->Font);
    state->TextFont = state->Font.FontHandle;
    CloseCFGr(&cfg);
}

} // namespace

extern "C" VESKEL_EXPORT TPluginInfo* VESKEL_STDCALL GetPluginInfo() {
    return &pluginInfo;
}

// Does nothing for a null or too small info, or when already started. A later failure returns with
// state still set, so DoneModule must cope with windows and fonts that were never made.
extern "C" VESKEL_EXPORT void VESKEL_STDCALL InitGlobalModule(THostInfo* info) {
    if (!info || info->Size < kHostInfoMinSize || state) {
        return;
    }
    state = new State;
    std::memcpy(&state->Host, info, sizeof(THostInfo));
    TraceLog("TestPlugin.InitGlobalModule");
    ReadSettings();

    // ReadSettings has closed the shared handle, so it can be opened again for the window's own
    // values.
    OpenCFGr(state->Host.ConfigStore, &cfg);
    FindSection(kSection, kSectionRead, &cfg);
    const int x = GetCFGInt("X", 100, &cfg);
    const int y = GetCFGInt("Y", 50, &cfg);
    const int mode = GetCFGInt("Mode", 0, &cfg);
    const int transparent = GetCFGInt("Transparent", 0, &cfg);
    CloseCFGr(&cfg);
    const std::uint32_t flags =
        VWF_STANDARD | (mode == 1 ? VWF_LOCKED : 0) | (mode == 2 ? VWF_GHOST : 0);

    state->Main = CreateVeskelWND(x, y, state->Host.HostContext, 1, flags, &WindowProc,
                                  state->Host.HostContext, transparent);
    if (!state->Main || state->Main->GetVersion() < kMinVeskelExVersion) {
        ShowError("Oops \rVeskel window wasn't created");
        return;
    }
    state->Main->AddRef();
    VeskelWND* w = state->Main;
    if (w->LoadPicture(Picture("back.png").c_str()) < 0) {
        ShowError("Oops \rPicture is not found!\rfile: " + Picture("back.png"));
        return;
    }
    // From here on WindowProc accepts this window's messages.
    SetWindowLongPtrA(w->GetHandle(), GWL_USERDATA, reinterpret_cast<LONG_PTR>(state));
    w->DeleteLayer(1); // never inserted: harmless
    w->InsertPicture(1, state->IconXy.x, state->IconXy.y, Picture("0.png").c_str(), kLayerBlend,
                     kPictureFromFile);
    // A missing picture makes an empty layer.
    const int empty =
        w->InsertPicture(3, 0, 0, Picture("missing.png").c_str(), kLayerBlend, kPictureFromFile);
    w->DeleteLayer(empty);
    DrawText("");
    UpdateHint();

    // The second window, shown under the first on hover, with its own text.
    RECT back{};
    w->GetLayerRect(0, &back);
    // Starts directly below the main window, at y plus the background's height. It has no
    // procedure, so the main window's hover and leave messages control it.
    state->Hint = CreateVeskelWND(x, y + back.bottom, state->Host.HostContext, 1, flags, nullptr,
                                  state->Host.HostContext, transparent);
    if (state->Hint) {
        state->Hint->AddRef();
        state->Hint->LoadPicture(Picture("hint.png").c_str());
        RECT hintBack{};
        state->Hint->GetLayerRect(0, &hintBack);
        state->Hint->InsertCanvas(1, 0, 0, hintBack.right, hintBack.bottom, kLayerBlend,
                                  kCanvasClear);
        HDC dc = GetDC(nullptr);
        // Turns 9 points into pixels: at 96 pixels per inch, 9 * 96 / 72 = 12, passed as -12
        // because a negative height means character height, not cell height.
        const int height = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, dc);
        state->HintFont = CreateFontA(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        const RECT hintRect{6, 4, 154, 36};
        state->Hint->DrawLayerText(1, "Hint: four periods", &hintRect, state->HintFont, 0, 0xFFFFFF,
                                   teOutline, 0x000000);
    }

    w->SetVisible(1);
    w->Redraw();
    // Started last, when all that TimerProc uses exists. DoneModule kills it by the same id, 0.
    SetTimer(w->GetHandle(), 0, 59000, &TimerProc);
    (void)GetTickCount();
    (void)IsWindow(w->GetHandle());
}

// The order matters: the worker is joined first, since destroying a joinable thread ends the
// process; the timer stops before its window goes; state is freed last and set to null, so a
// second call returns early and InitGlobalModule can run again.
extern "C" VESKEL_EXPORT void VESKEL_STDCALL DoneModule() {
    if (!state) {
        return;
    }
    if (state->Worker.joinable()) {
        state->Worker.join(); // its completion goes to a window that is about to go
    }
    if (state->Main) {
        KillTimer(state->Main->GetHandle(), 0);
        DestroyWindow(state->Main->GetHandle());
    }
    if (state->Hint) {
        DestroyWindow(state->Hint->GetHandle());
    }
    DeleteObject(state->TextFont);
    DeleteObject(state->HintFont);
    delete state;
    state = nullptr;
}
