#pragma once
// The host program's own window, the target of the plug-in's host messages: opening the
// settings prints the settings table with the stored values and the store file's path (the
// real dialog comes later); the modal messages are reported.

#include "host/VeskelSDK.h"

#include <ostream>

namespace nimbora {

class HostWindow {
public:
    HostWindow(std::ostream& out, const TPluginInfo* info, TConfigStore store);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() const { return handle_; }

private:
    static LRESULT VESKEL_STDCALL Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void openSettings(const char* record);

    std::ostream& out_;
    const TPluginInfo* info_;
    TConfigStore store_;
    HWND handle_ = nullptr;
};

} // namespace nimbora
