#include "plugin/RefreshSchedule.h"

#include "plugin/NimboraModule.h"

namespace nimbora {

bool IsRefreshTime() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    // hour * 10, as the service's schedule has always been read; 21 minutes of a UTC day.
    const int v = now.wHour * 10 + now.wMinute;
    return v == 81 || v == 141 || v == 201 || v == 261;
}

void VESKEL_STDCALL RefreshTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (RunningModule) {
        RunningModule->RefreshTick();
    }
}

} // namespace nimbora
