#pragma once
// The settings dialog as a module: a shared library that veskel opens at run time, only when
// a dialog opens (`veskel settings`, or the settings message in a desktop run), so that the
// commands without windows never map the toolkit. The module exports exactly one function,
// kDialogEntry, with the signature of DialogEntry:
//
//   extern "C" nimbora::shell::SettingsDialogWindow* VeskelOpenSettingsDialog(
//       nimbora::shell::DialogOpening* opening);
//
// It checks opening->version against its own kDialogModuleVersion, opens the toolkit's
// display when asked (openDisplay: nothing has opened it yet), shows the dialog on the editor
// and returns at once with the dialog's object (the caller owns it), or returns null with
// opening->error saying why. The dialog runs on the caller's GLib loop (the default context).
// The module stays loaded for the rest of the process.
//
// The module lies in veskel's module folder (shell/app/ModuleLoader.h says where).
//
// Threads: the user-interface thread (GLib's default context) only.

#include "shell/dialog/SettingsDialog.h"

#include <string>

namespace nimbora::shell {

// Raised whenever SettingsDialogWindow, DialogOpening, SettingsDialogOptions or the settings
// editor change their layout: a module from another build is refused.
constexpr int kDialogModuleVersion = 2;

inline constexpr char kDialogEntry[] = "VeskelOpenSettingsDialog";
inline constexpr char kDialogModule[] = "settings-dialog.so";

// One open dialog. Deleting it closes the dialog if the person has not; onClosed has then
// been called (once, either way).
class SettingsDialogWindow {
public:
    virtual ~SettingsDialogWindow() = default;
    SettingsDialogWindow() = default;
    SettingsDialogWindow(const SettingsDialogWindow&) = delete;
    SettingsDialogWindow& operator=(const SettingsDialogWindow&) = delete;

    // Brings the dialog to the front, if it is still open.
    virtual void Present() = 0;
};

struct DialogOpening {
    int Version = kDialogModuleVersion;
    SettingsEditor* Editor = nullptr; // its values loaded; outlives the dialog
    SettingsDialogOptions Options;
    bool OpenDisplay = false; // no backend has opened the display: the module does
    std::string Error;        // why no dialog was returned
};

using DialogEntry = SettingsDialogWindow* (*)(DialogOpening* opening);

} // namespace nimbora::shell
