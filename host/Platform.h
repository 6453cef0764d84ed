#pragma once
// Calling conventions and basic types of the shell's platform, our own definitions.
// On a 32-bit x86 target the system's standard convention is stdcall; elsewhere there is
// only one convention and the macros are empty.
//
// Threads: types and macros only; nothing here runs or keeps state.

#include <cstdint>

#if defined(__i386__)
#define VESKEL_STDCALL __attribute__((stdcall))
#define VESKEL_CDECL __attribute__((cdecl))
#else
#define VESKEL_STDCALL
#define VESKEL_CDECL
#endif

#if defined(_WIN32)
#define VESKEL_EXPORT __declspec(dllexport)
#else
#define VESKEL_EXPORT __attribute__((visibility("default")))
#endif

// Basic platform types. Handles are opaque pointers; 32-bit numbers stay 32-bit.
using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;

struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HDC__;
using HDC = HDC__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HGDIOBJ = void*;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16);
