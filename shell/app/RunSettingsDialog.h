#pragma once
// The settings dialog of a running plug-in, for the host window's settings message in a
// desktop run: Open shows the dialog (or brings the open one to the front) and returns at
// once, as a handler of the plug-in's SendMessage must; Apply and OK write the store and then
// restart the plug-in through the session, from the dialog's own signal, outside any call of
// the plug-in. The dialog's module (shell/dialog/DialogModule.h) is opened with the first
// dialog; the dialog goes with this object. The user-interface thread.

#include "shell/dialog/DialogModule.h"
#include "shell/settings/SettingsSession.h"

#include <memory>
#include <ostream>
#include <string>

namespace nimbora::shell {

class RunSettingsDialog {
public:
    // The town search comes from the plug-in's defaults file (TownChooserSetup.h).
    RunSettingsDialog(SettingsSession& session, std::ostream& out, std::string defaultsPath);
    ~RunSettingsDialog();
    RunSettingsDialog(const RunSettingsDialog&) = delete;
    RunSettingsDialog& operator=(const RunSettingsDialog&) = delete;

    void Open();

private:
    SettingsSession& session_;
    std::ostream& out_;
    std::string defaultsPath_;
    std::unique_ptr<SettingsDialogWindow> window_;
    bool open_ = false; // window_ shows a dialog the person has not closed
};

} // namespace nimbora::shell
