#pragma once
// The shell's SDK: the records that cross between the shell and a plug-in, the messages to
// the shell's window, the plug-in's exports, and the font and colour helpers.
//
// Byte layouts: the documented offsets hold on a 32-bit target. On a 64-bit target the same
// fields stay in the same order, pointers and pointer-sized handles widen to 8 bytes with
// natural alignment, and 32-bit fields stay 32-bit. Both layouts are asserted below.
//
// Threads: the shell fills THostInfo and calls the exports on its main thread (the
// user-interface thread while a window system runs); TPluginInfo and its table stay as
// GetPluginInfo left them. CreateCfgFont belongs on the user-interface thread (it asks the
// window system for pixels per inch); SwapRB and TraceLog are safe from any thread, and
// refresh threads call TraceLog.

#include "host/Platform.h"

#include <cstddef>
#include <cstdint>

// The configuration store of one plug-in, as the shell names it.
using TConfigStore = std::uint32_t;

// The shell's record about one plug-in. Only the name pointer is part of the contract.
struct TModuleEntry {
    std::uint8_t Reserved[160];
    const char* ModuleName; // zero-terminated, owned by the shell
};

struct THostInfo {
    std::int32_t Size;         // size of the record as the shell fills it
    TModuleEntry* ModuleEntry; // the shell's entry for this plug-in
    std::uint32_t Reserved1[4];
    TConfigStore ConfigStore; // the plug-in's store
    HWND HostWindow;          // target of the host messages
    std::uint32_t HostContext;
    std::uint8_t Reserved2[76];
};

// Smallest record a plug-in accepts: the whole record on this target (112 bytes on 32 bits).
constexpr std::int32_t kHostInfoMinSize = static_cast<std::int32_t>(sizeof(THostInfo));

// Kinds of rows in the settings table.
enum TSettingKind : std::int32_t {
    skNumber = 2,
    skText = 7,
    skPictureFile = 8,
    skFolder = 9,
    skGroupHeading = 19,
    skRectangle = 22,
    skTransparency = 25,
    skSectionHeading = 26,
    skFont = 28,
    skPoint = 29,
    skList = 272,
};

struct TSettingItem {
    const char* Key;
    std::int32_t Kind;
    const char* Caption;
    std::int32_t Reserved;
    std::int32_t MaxIndex;      // lists: the highest choice index
    const char* const* Choices; // lists: MaxIndex + 1 captions
};

struct TPluginInfo {
    std::int32_t Size;
    const char* Title;
    const char* Description;
    const char* Section;
    std::int32_t ItemCount;
    const TSettingItem* Items;
};

// A font as the store keeps it and the plug-in draws with it.
struct TCfgFont {
    char FaceName[32];
    std::int32_t PointSize;
    std::int32_t Style; // weight as Style div 100 * 700; 16 italic; 1 underline
    std::int32_t CharSet;
    std::int32_t Reserved1;
    HFONT FontHandle; // set by the plug-in with CreateCfgFont
    std::uint32_t Color;
    std::int32_t Effect;
    std::uint32_t EffectColor;
    std::uint8_t Reserved2[12];
};

// Text effects of DrawLayerText.
enum TTextEffect : std::int32_t {
    teNone = 0,
    teShadow = 1,
    teOutline = 2,
};

// Messages to the shell's window.
constexpr UINT HostMsgOpenSettings = 32729; // lParam: "/" + module name, zero-terminated
constexpr UINT HostMsgAfterModal = 32737;
constexpr UINT HostMsgBeforeModal = 32738;
constexpr std::size_t kOpenSettingsRecordSize = 262;

// The plug-in's exports, as the shell looks them up.
using TGetPluginInfo = TPluginInfo*(VESKEL_STDCALL*)();
using TInitGlobalModule = void(VESKEL_STDCALL*)(THostInfo* info);
using TDoneModule = void(VESKEL_STDCALL*)();

extern "C" {
// Creates a system font from the record: height -MulDiv(PointSize, desktop pixels per inch,
// 72), weight (Style div 100) * 700, italic (Style & 16), underline (Style & 1), CharSet, face.
HFONT VESKEL_STDCALL CreateCfgFont(const TCfgFont* font);
// Exchanges the lowest and the third byte and clears the highest: the store and the
// drawing keep red and blue in opposite places.
std::uint32_t VESKEL_STDCALL SwapRB(std::uint32_t color);
// Debug-trace hook; it writes nothing.
void VESKEL_STDCALL TraceLog(const char* message);
}

// Layouts, asserted for the target this is compiled for.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(THostInfo) == 112);
static_assert(offsetof(THostInfo, ModuleEntry) == 4 && offsetof(THostInfo, ConfigStore) == 24 &&
              offsetof(THostInfo, HostWindow) == 28 && offsetof(THostInfo, HostContext) == 32);
static_assert(sizeof(TPluginInfo) == 24 && offsetof(TPluginInfo, Items) == 20);
static_assert(offsetof(TPluginInfo, Section) == 12 && offsetof(TPluginInfo, ItemCount) == 16);
static_assert(sizeof(TSettingItem) == 24 && offsetof(TSettingItem, Caption) == 8 &&
              offsetof(TSettingItem, MaxIndex) == 16 && offsetof(TSettingItem, Choices) == 20);
static_assert(sizeof(TCfgFont) == 76 && offsetof(TCfgFont, FontHandle) == 48 &&
              offsetof(TCfgFont, Color) == 52 && offsetof(TCfgFont, EffectColor) == 60);
#else
static_assert(sizeof(THostInfo) == 128);
static_assert(offsetof(THostInfo, ModuleEntry) == 8 && offsetof(THostInfo, ConfigStore) == 32 &&
              offsetof(THostInfo, HostWindow) == 40 && offsetof(THostInfo, HostContext) == 48);
static_assert(sizeof(TPluginInfo) == 48 && offsetof(TPluginInfo, Items) == 40);
static_assert(offsetof(TPluginInfo, Section) == 24 && offsetof(TPluginInfo, ItemCount) == 32);
static_assert(sizeof(TSettingItem) == 40 && offsetof(TSettingItem, Caption) == 16 &&
              offsetof(TSettingItem, MaxIndex) == 28 && offsetof(TSettingItem, Choices) == 32);
static_assert(sizeof(TCfgFont) == 80 && offsetof(TCfgFont, FontHandle) == 48 &&
              offsetof(TCfgFont, Color) == 56 && offsetof(TCfgFont, EffectColor) == 64);
#endif
static_assert(offsetof(TModuleEntry, ModuleName) == 160);
static_assert(offsetof(TCfgFont, PointSize) == 32 && offsetof(TCfgFont, CharSet) == 40);
