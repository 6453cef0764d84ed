#pragma once
// The host program's own window, the target of the plug-in's host messages. Opening the
// settings checks that the record names the running plug-in; then a desktop run opens the
// dialog through the opener it set, and an offscreen run prints the settings table with the
// stored values and the store file's path. The modal messages are reported. The window's
// messages come on the user-interface thread.

#include "host/VeskelSDK.h"

#include <functional>
#include <ostream>
#include <string>

namespace nimbora::shell {

class HostWindow {
public:
    HostWindow(std::ostream& out, const TPluginInfo* info, TConfigStore store);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Handle() const { return handle_; }

    // The module name of the running plug-in; a settings record naming another is refused.
    void SetModuleName(std::string name) { moduleName_ = std::move(name); }
    // Opens the settings instead of printing them (a desktop run sets it to open the dialog,
    // for example with OpenSettingsDialog). It is called inside the plug-in's SendMessage, so
    // it must return at once and leave restarting the plug-in for later.
    void SetSettingsOpener(std::function<void()> opener) { opener_ = std::move(opener); }

private:
    static LRESULT VESKEL_STDCALL Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OpenSettings(const char* record);

    std::ostream& out_;
    const TPluginInfo* info_;
    TConfigStore store_;
    std::string moduleName_;
    std::function<void()> opener_;
    HWND handle_ = nullptr;
};

} // namespace nimbora::shell
