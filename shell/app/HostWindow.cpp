/*
 * Gives the plug-in a window to send host messages to and answers them with lines of text on one
 * stream. The window's user data holds the object's address, which is how the static window
 * procedure finds its way back to the object. A request for the settings first passes the name
 * check, then goes either to the opener or to a table printed from the plug-in's info and the
 * store.
 */
#include "shell/app/HostWindow.h"

#include "shell/app/SettingsTable.h"
#include "shell/settings/TerminalText.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstring>

namespace nimbora::shell {

HostWindow::HostWindow(std::ostream& out, const TPluginInfo* info, TConfigStore store)
    : out_(out), info_(info), store_(store) {
    // Until the next line stores the object, Proc finds zero in the user data and answers 0.
    handle_ = WindowSystem::StartedOrStandIn().CreateWindow(&HostWindow::Proc, nullptr, RECT{});
    SetWindowLongPtrA(handle_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostWindow::~HostWindow() {
    // Cleared first, so a message sent while the window is being destroyed no longer reaches this
    // object.
    SetWindowLongPtrA(handle_, GWL_USERDATA, 0);
    DestroyWindow(handle_);
}

LRESULT VESKEL_STDCALL HostWindow::Proc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(window, GWL_USERDATA));
    if (!self) {
        return 0;
    }
    switch (message) {
    case HostMsgOpenSettings:
        self->OpenSettings(reinterpret_cast<const char*>(lParam));
        break;
    case HostMsgBeforeModal:
        self->out_ << "host: before modal" << std::endl;
        break;
    case HostMsgAfterModal:
        self->out_ << "host: after modal" << std::endl;
        break;
    default:
        break;
    }
    return 0;
}

void HostWindow::OpenSettings(const char* record) {
    // The record is "/" and the module name, at most kOpenSettingsRecordSize bytes.
    const std::string name =
        record ? std::string(record, strnlen(record, kOpenSettingsRecordSize)) : std::string();
    // Flushed: the dialog that opens now holds the run for as long as it is open.
    out_ << "host: open settings " << Quoted(name) << std::endl;
    // With no module name set, the check is skipped. With "clock" set, "/clock" passes, while
    // "clock" and a null record are refused.
    if (!moduleName_.empty() && name != "/" + moduleName_) {
        out_ << "host: no plug-in " << Quoted(name) << " is loaded; nothing opens" << std::endl;
        return;
    }
    if (opener_) {
        opener_();
        return;
    }
    const char* path = StarterStorePath(store_);
    out_ << "store: " << (path ? path : "(unknown)") << "\n";
    const base::Result<SettingsModel> built = SettingsModel::Build(info_);
    if (!built) {
        out_ << "(the plug-in gives no settings table: " << built.Error() << ")" << std::endl;
        return;
    }
    // Points into `built`, which must therefore outlive every use of the model below.
    const SettingsModel* model = &built.Value();
    out_ << "section: " << ShellText(model->Section()) << "\n";
    SettingsEditor values(*model, SettingsStore(path ? path : "", model->Section()));
    // A failed load is reported, but the table is still printed.
    if (const base::Result<void> loaded = values.Load(); !loaded) {
        out_ << "(" << loaded.Error() << ")\n";
    }
    PrintSettingsTable(out_, *model, &values);
    out_.flush();
}

} // namespace nimbora::shell
