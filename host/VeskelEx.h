#pragma once
// The shell's window library: CreateVeskelWND and the skinned window object VeskelWND.
//
// VeskelWND is used through its function table: the virtual functions below are declared in
// slot order (0 to 34), so slot n of the table is the n-th declaration. There is no virtual
// destructor on purpose: it would take slots of its own. Slots the plug-in does not call have
// neutral names and stay harmless.
//
// Threads: CreateVeskelWND and every VeskelWND call belong on the shell's user-interface
// thread.

#include "host/Platform.h"

#include <cstdint>

struct TGUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// Arguments the plug-in passes as they are documented: InsertPicture(..., 4, 0) and
// InsertCanvas(..., 4, 1).
constexpr std::int32_t kLayerBlend = 4;
constexpr std::int32_t kPictureFromFile = 0;
constexpr std::int32_t kCanvasClear = 1;

// Lowest library version the plug-in accepts.
constexpr std::int32_t kMinVeskelExVersion = 19200;

// Creation flags.
constexpr std::uint32_t VWF_SKINNED = 0x01;     // per-pixel alpha from the layers
constexpr std::uint32_t VWF_DESKTOP = 0x02;     // on the desktop level (z-order 0)
constexpr std::uint32_t VWF_TOOLWINDOW = 0x08;  // no task-bar entry
constexpr std::uint32_t VWF_LOCKED = 0x10;      // cannot be dragged
constexpr std::uint32_t VWF_HIDEONHOVER = 0x20; // hidden while the cursor is over it
constexpr std::uint32_t VWF_GHOST = 0x40;       // input passes through
constexpr std::uint32_t VWF_STANDARD = VWF_SKINNED | VWF_TOOLWINDOW; // 9

class VeskelWND {
public:
    // Slots 0 to 2: the component base interface.
    virtual HRESULT VESKEL_STDCALL QueryInterface(const TGUID& iid, void** object) = 0;
    virtual std::uint32_t VESKEL_STDCALL AddRef() = 0;
    virtual std::uint32_t VESKEL_STDCALL Release() = 0;

    virtual HWND VESKEL_STDCALL GetHandle() = 0;                                 // 3
    virtual std::int32_t VESKEL_STDCALL GetVersion() = 0;                        // 4
    virtual void VESKEL_STDCALL SetVisible(std::int32_t visible) = 0;            // 5
    virtual void VESKEL_STDCALL Redraw() = 0;                                    // 6
    virtual std::int32_t VESKEL_STDCALL Slot7() = 0;                             // 7
    virtual void VESKEL_STDCALL SetPosition(std::int32_t x, std::int32_t y) = 0; // 8
    virtual std::int32_t VESKEL_STDCALL LoadPicture(const char* path) = 0;       // 9
    virtual std::int32_t VESKEL_STDCALL Slot10() = 0;                            // 10
    virtual std::int32_t VESKEL_STDCALL InsertPicture(std::int32_t index, std::int32_t x,
                                                      std::int32_t y, const char* path,
                                                      std::int32_t blend,
                                                      std::int32_t source) = 0; // 11
    virtual void VESKEL_STDCALL DeleteLayer(std::int32_t index) = 0;            // 12
    virtual std::int32_t VESKEL_STDCALL InsertCanvas(std::int32_t index, std::int32_t x,
                                                     std::int32_t y, std::int32_t width,
                                                     std::int32_t height, std::int32_t blend,
                                                     std::int32_t clear) = 0; // 13
    virtual std::int32_t VESKEL_STDCALL Slot14() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot15() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot16() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot17() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot18() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot19() = 0;
    // 20: text in the rectangle; a carriage return breaks lines. Colours in drawing order
    // (0x00BBGGRR); effect one of TTextEffect.
    virtual void VESKEL_STDCALL DrawLayerText(std::int32_t layer, const char* text,
                                              const RECT* rect, HFONT font, std::int32_t reserved,
                                              std::uint32_t color, std::int32_t effect,
                                              std::uint32_t effectColor) = 0;
    virtual std::int32_t VESKEL_STDCALL Slot21() = 0;
    // 22: right and bottom serve as width and height. False for an unknown layer.
    virtual BOOL VESKEL_STDCALL GetLayerRect(std::int32_t index, RECT* rect) = 0;
    virtual std::int32_t VESKEL_STDCALL Slot23() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot24() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot25() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot26() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot27() = 0;
    virtual void VESKEL_STDCALL SetLayerHint(std::int32_t index, const char* text) = 0; // 28
    virtual std::int32_t VESKEL_STDCALL Slot29() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot30() = 0;
    virtual std::int32_t VESKEL_STDCALL Slot31() = 0;
    virtual void VESKEL_STDCALL SetUserFlag(std::int32_t value) = 0; // 32
    virtual std::int32_t VESKEL_STDCALL GetUserFlag() = 0;           // 33
    virtual std::int32_t VESKEL_STDCALL Slot34() = 0;                // 34

protected:
    VeskelWND() = default;
    VeskelWND(const VeskelWND&) = default;
    VeskelWND& operator=(const VeskelWND&) = default;
    ~VeskelWND() = default; // released through Release or by destroying its window
};

using WNDPROC = LRESULT(VESKEL_STDCALL*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

extern "C" {
// A new hidden window object at (x, y), or null. The caller takes one reference (AddRef).
// windowProc may be null; it receives the window's messages.
VeskelWND* VESKEL_CDECL CreateVeskelWND(std::int32_t x, std::int32_t y, std::uint32_t hostContext,
                                        std::int32_t zOrder, std::uint32_t flags,
                                        WNDPROC windowProc, std::uint32_t hostContext2,
                                        std::int32_t transparent);
}
