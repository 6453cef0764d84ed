/*
 * Keeps at most one settings window for a plug-in session and reports on the given stream. Open
 * raises the window that window_ holds, or loads the editor and builds a new one. Closing clears
 * window_, which lets the next Open start afresh.
 */
#include "shell/dialog/RunSettingsDialog.h"

#include "shell/dialog/SettingsDialog.h"

#include <gtk/gtk.h>

namespace nimbora {

RunSettingsDialog::RunSettingsDialog(SettingsSession& session, std::ostream& out)
    : session_(session), out_(out) {}

RunSettingsDialog::~RunSettingsDialog() {
    if (window_) {
        gtk_widget_destroy(window_); // its onClosed clears window_
    }
}

bool RunSettingsDialog::Available() {
    return gdk_display_get_default() != nullptr;
}

void RunSettingsDialog::Open() {
    if (window_) {
        gtk_window_present(GTK_WINDOW(window_));
        return;
    }
    SettingsEditor* editor = session_.editor();
    std::string error;
    // Without an editor the reason comes from the session; a failed Load gives its own.
    if (!editor || !editor->Load(error)) {
        out_ << "host: the settings cannot be opened: " << (editor ? error : session_.error())
             << std::endl;
        return;
    }
    SettingsDialogOptions options;
    options.onApplied = [this] {
        out_ << "host: settings applied; the plug-in restarts" << std::endl;
        session_.Restart();
    };
    options.onClosed = [this] { window_ = nullptr; };
    window_ = OpenSettingsDialog(*editor, std::move(options));
}

} // namespace nimbora
