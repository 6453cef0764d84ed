#include "shell/app/RunSettingsDialog.h"

#include "shell/app/ModuleLoader.h"
#include "shell/app/TownChooserSetup.h"

namespace nimbora::shell {

RunSettingsDialog::RunSettingsDialog(SettingsSession& session, std::ostream& out,
                                     std::string defaultsPath)
    : session_(session), out_(out), defaultsPath_(std::move(defaultsPath)) {}

RunSettingsDialog::~RunSettingsDialog() {
    window_.reset(); // while open_ is still there for its onClosed
}

void RunSettingsDialog::Open() {
    if (open_) {
        window_->Present();
        return;
    }
    window_.reset(); // closed by the person: its object goes only now, outside its signals
    SettingsEditor* editor = session_.Editor();
    if (!editor) {
        out_ << "host: the settings cannot be opened: " << session_.Error() << std::endl;
        return;
    }
    if (const base::Result<void> loaded = editor->Load(); !loaded) {
        out_ << "host: the settings cannot be opened: " << loaded.Error() << std::endl;
        return;
    }
    const base::Result<void*> found = OpenModuleEntry(kDialogModule, kDialogEntry);
    if (!found) {
        out_ << "host: the settings cannot be opened: " << found.Error() << std::endl;
        editor->Discard();
        return;
    }
    auto entry = reinterpret_cast<DialogEntry>(found.Value());
    DialogOpening opening;
    opening.Editor = editor;
    opening.Options.Towns =
        TownChooserOf(defaultsPath_, editor->Store().Path(), editor->Model().Section());
    // A backend without the toolkit (xcb) has not opened its display: the module does then.
    opening.OpenDisplay = true;
    opening.Options.OnApplied = [this] {
        out_ << "host: settings applied; the plug-in restarts" << std::endl;
        session_.Restart();
    };
    opening.Options.OnClosed = [this] { open_ = false; };
    window_.reset(entry(&opening));
    if (!window_) {
        out_ << "host: the settings cannot be opened: " << opening.Error << std::endl;
        editor->Discard();
        return;
    }
    open_ = true;
}

} // namespace nimbora::shell
