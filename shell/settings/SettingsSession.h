#pragma once
// The settings of the plug-in that a run is running: its model, built from the plug-in's
// record, an editor on the run's store, and what applying does. Apply writes what is staged
// and then restarts the plug-in through the callback the run gives (DoneModule, then
// InitGlobalModule with the same host record) so that the change shows at once. The
// scripts' "settings" and "apply" and the dialog of a desktop run use it. User-interface
// thread; Apply must not be called from inside a call of the plug-in, which the restart would
// end under its feet.

#include "shell/settings/SettingsEditor.h"
#include "shell/settings/SettingsModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nimbora::shell {

class SettingsSession {
public:
    SettingsSession(const TPluginInfo* info, const std::string& storePath,
                    std::function<void()> restart);

    // Null, with Error() saying why, when the plug-in's table cannot be used.
    SettingsEditor* Editor() { return editor_.get(); }
    const std::string& Error() const { return error_; }

    // Reads the store again and stages the assignments (SettingsEditor::Stage).
    base::Result<void> Stage(const std::vector<std::string>& assignments);
    // Writes what is staged, then restarts the plug-in. Nothing staged: nothing is written and
    // the plug-in keeps running.
    base::Result<void> Apply();
    // The restart alone, for a dialog that has written the store itself.
    void Restart() const;

private:
    std::optional<SettingsModel> model_;
    std::unique_ptr<SettingsEditor> editor_;
    std::function<void()> restart_;
    std::string error_;
};

} // namespace nimbora::shell
