#pragma once
// The settings dialog (GTK 3), built from the settings model: the section headings as pages,
// the group headings as framed groups, one control per value row. Every control stands for
// the row's value in the form `veskel config` takes, so the dialog checks and writes values
// exactly as the command does. Apply and OK stage what the person changed, write it all at
// once and call onApplied; a value that does not fit is shown in a message and nothing is
// written. Cancel and closing the window write nothing. GTK's thread only; GTK must be
// initialised.

#include "shell/dialog/TownSearchClient.h"
#include "shell/settings/SettingsEditor.h"

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace nimbora::shell {

struct SettingsDialogOptions {
    std::function<void()> OnApplied; // after each write (Apply, OK)
    std::function<void()> OnClosed;  // once the dialog is gone
    std::string FocusKey;            // a row whose control has the focus at the start
    // Number rows of these keys get a town search beside them (TownChooser.h).
    TownChooserPlan Towns;
};

// Opens the dialog on the editor (its values loaded) and returns at once; the editor must
// outlive the dialog. The dialog's window is returned (its title is "Settings: " and the
// plug-in's title).
GtkWidget* OpenSettingsDialog(SettingsEditor& editor, SettingsDialogOptions options);

} // namespace nimbora::shell
