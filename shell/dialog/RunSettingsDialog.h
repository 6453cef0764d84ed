#pragma once
// The settings dialog of a running plug-in, for the host window's settings message in a
// desktop run: Open shows the dialog (or brings the open one to the front) and returns at
// once, as a handler of the plug-in's SendMessage must; Apply and OK write the store and then
// restart the plug-in through the session, from the dialog's own signal, outside any call of
// the plug-in. The dialog goes with this object. GTK's thread (the user-interface thread).

#include "shell/settings/SettingsSession.h"

#include <ostream>

typedef struct _GtkWidget GtkWidget;

namespace nimbora {

class RunSettingsDialog {
public:
    RunSettingsDialog(SettingsSession& session, std::ostream& out);
    ~RunSettingsDialog();
    RunSettingsDialog(const RunSettingsDialog&) = delete;
    RunSettingsDialog& operator=(const RunSettingsDialog&) = delete;

    // True when GTK has a display open (the desktop backend runs): the dialog can be shown.
    static bool Available();
    void Open();

private:
    SettingsSession& session_;
    std::ostream& out_;
    GtkWidget* window_ = nullptr;
};

} // namespace nimbora
