#pragma once
// The shell's configuration store (library "starter"). One open store at a time per handle;
// reading: OpenCFGr, FindSection(name, 0), gets, CloseCFGr; writing: OpenCFGw,
// FindSection(name, 1), sets, CloseCFGw.
//
// Threads: any thread; the tables behind the handles are locked. One TCfgHandle serves one
// thread at a time, and two writes of one store at once each replace its file whole, the
// later one winning. The plug-in makes every call on the user-interface thread.

#include "host/Platform.h"
#include "host/VeskelSDK.h"

#include <cstdint>

// The caller's store handle, zero before the first open; only the store reads it.
struct TCfgHandle {
    void* Data[9];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TCfgHandle) == 36);
#endif

constexpr std::int32_t kSectionRead = 0;
constexpr std::int32_t kSectionWrite = 1;

extern "C" {
void VESKEL_STDCALL OpenCFGr(TConfigStore store, TCfgHandle* handle);
void VESKEL_STDCALL OpenCFGw(TConfigStore store, TCfgHandle* handle);
// mode 0 selects the section for reading, 1 for writing (creating it).
void VESKEL_STDCALL FindSection(const char* section, std::int32_t mode, TCfgHandle* handle);

std::int32_t VESKEL_STDCALL GetCFGInt(const char* key, std::int32_t defaultValue,
                                      TCfgHandle* handle);
// Writes at most `length` bytes into buffer, the terminating zero included; always terminated.
void VESKEL_STDCALL GetCFGString(const char* key, const char* defaultValue, char* buffer,
                                 std::int32_t length, TCfgHandle* handle);
// Overwrite the value only when a whole valid value is stored.
void VESKEL_STDCALL GetCFGPoint(const char* key, POINT* point, TCfgHandle* handle);
void VESKEL_STDCALL GetCFGRect(const char* key, RECT* rect, TCfgHandle* handle);
// Fills every field but FontHandle.
void VESKEL_STDCALL GetCFGFontEx(const char* key, TCfgFont* font, TCfgHandle* handle);

void VESKEL_STDCALL SetCFGInt(const char* key, std::int32_t value, TCfgHandle* handle);
void VESKEL_STDCALL SetCFGString(const char* key, const char* value, TCfgHandle* handle);

void VESKEL_STDCALL CloseCFGr(TCfgHandle* handle);
// Saves atomically; the values are there at the next read.
void VESKEL_STDCALL CloseCFGw(TConfigStore store, std::int32_t reserved, TCfgHandle* handle);
}
