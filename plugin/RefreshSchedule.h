#pragma once
// When the towns are refreshed: a timer checks every 59 s for one of the service's minutes
// (the module also looks then for due retries and for a jump of the clock).
//
// Threads: the user-interface thread only (the timer belongs to a window of that thread).

#include "host/SystemServices.h"

namespace nimbora {

inline constexpr UINT_PTR kRefreshTimerId = 0;
inline constexpr UINT kRefreshTimerMilliseconds = 59000;

// True when hour * 10 + minute of the UTC time is 81, 141, 201 or 261.
bool IsRefreshTime();
void VESKEL_STDCALL RefreshTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

} // namespace nimbora
