#pragma once
// The window-system services a plug-in calls, as the shell provides them. They follow the
// platform's names and numbers. Unless a comment says otherwise, every call belongs on the
// shell's user-interface thread; PostMessageA is the one call that is safe from any thread.

#include "host/Platform.h"
#include "host/VeskelEx.h"

#include <cstdint>

// Window messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_COMMAND = 273;
constexpr UINT WM_TIMER = 275;
constexpr UINT WM_MOUSEMOVE = 512;
constexpr UINT WM_LBUTTONDOWN = 513;
constexpr UINT WM_LBUTTONUP = 514;
constexpr UINT WM_LBUTTONDBLCLK = 515;
constexpr UINT WM_RBUTTONDOWN = 516;
constexpr UINT WM_RBUTTONUP = 517;
constexpr UINT WM_ENTERSIZEMOVE = 561;
constexpr UINT WM_EXITSIZEMOVE = 562;
constexpr UINT WM_MOUSEHOVER = 673;
constexpr UINT WM_MOUSELEAVE = 675;
constexpr UINT WM_USER = 0x0400; // first private message number

// The user-data slot of a window handle.
constexpr int GWL_USERDATA = -21;

// Popup menus.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Hover and leave tracking.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr int IDOK = 1;

// Show commands.
constexpr int SW_SHOW = 5;

// Device capabilities.
constexpr int LOGPIXELSY = 90;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

using TIMERPROC = void(VESKEL_STDCALL*)(HWND window, UINT message, UINT_PTR id, DWORD time);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TRACKMOUSEEVENT) == 16);
#else
static_assert(sizeof(TRACKMOUSEEVENT) == 24);
#endif
static_assert(sizeof(SYSTEMTIME) == 16);

extern "C" {
// Windows.
LONG_PTR VESKEL_STDCALL GetWindowLongPtrA(HWND window, int index);
LONG_PTR VESKEL_STDCALL SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
BOOL VESKEL_STDCALL GetWindowRect(HWND window, RECT* rect);
// Ends the window and its window object.
BOOL VESKEL_STDCALL DestroyWindow(HWND window);
BOOL VESKEL_STDCALL IsWindow(HWND window);

// Messages. SendMessageA runs the window procedure now, on the calling (user-interface) thread.
// PostMessageA queues the message for the user-interface thread; safe from any thread.
LRESULT VESKEL_STDCALL SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL VESKEL_STDCALL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timers: the procedure runs on the user-interface thread every `elapse` milliseconds.
UINT_PTR VESKEL_STDCALL SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL VESKEL_STDCALL KillTimer(HWND window, UINT_PTR id);

// Popup menus. The chosen item reaches the owner as WM_COMMAND with the item id in the low 16
// bits of wParam (with TPM_RETURNCMD it is returned instead).
HMENU VESKEL_STDCALL CreatePopupMenu();
BOOL VESKEL_STDCALL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text);
BOOL VESKEL_STDCALL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                   const RECT* rect);
BOOL VESKEL_STDCALL DestroyMenu(HMENU menu);

// Input.
BOOL VESKEL_STDCALL GetCursorPos(POINT* point);
BOOL VESKEL_STDCALL TrackMouseEvent(TRACKMOUSEEVENT* request);

// A modal message box; returns the button chosen (IDOK).
int VESKEL_STDCALL MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Opens a file or web address with the desktop's default handler. Only the verb "open" is
// known. Returns a value above 32 on success.
HINSTANCE VESKEL_STDCALL ShellExecuteA(HWND owner, const char* verb, const char* file,
                                       const char* parameters, const char* directory,
                                       int showCommand);

// Time.
void VESKEL_STDCALL GetSystemTime(SYSTEMTIME* time);
DWORD VESKEL_STDCALL GetTickCount();

// Fonts and the desktop's device context.
HDC VESKEL_STDCALL GetDC(HWND window);
int VESKEL_STDCALL ReleaseDC(HWND window, HDC dc);
int VESKEL_STDCALL GetDeviceCaps(HDC dc, int index);
// a * b / c rounded to the nearest integer; -1 when c is 0 or the result overflows.
int VESKEL_STDCALL MulDiv(int a, int b, int c);
HFONT VESKEL_STDCALL CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                 DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                 DWORD pitchAndFamily, const char* face);
BOOL VESKEL_STDCALL DeleteObject(HGDIOBJ object);
}
