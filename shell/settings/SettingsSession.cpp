/*
 * Ties one plug-in's model, editor and restart callback together. When the model cannot be built
 * there is no editor, and Stage and Apply return the stored error instead.
 */
#include "shell/settings/SettingsSession.h"

namespace nimbora::shell {

SettingsSession::SettingsSession(const TPluginInfo* info, const std::string& storePath,
                                 std::function<void()> restart)
    : restart_(std::move(restart)) {
    if (base::Result<SettingsModel> built = SettingsModel::Build(info); built) {
        model_ = std::move(built).Value();
    } else {
        error_ = built.Error();
    }
    if (model_) {
        // The editor keeps a reference to the model inside model_, so model_ must be filled first
        // and not replaced while the editor lives.
        editor_ =
            std::make_unique<SettingsEditor>(*model_, SettingsStore(storePath, model_->Section()));
    }
}

base::Result<void> SettingsSession::Stage(const std::vector<std::string>& assignments) {
    if (!editor_) {
        return base::Fail(error_);
    }
    // The plug-in writes positions and its password mark while it runs: compare with now.
    if (!editor_->HasStaged()) {
        if (base::Result<void> loaded = editor_->Load(); !loaded) {
            return loaded;
        }
    }
    return editor_->Stage(assignments);
}

base::Result<void> SettingsSession::Apply() {
    if (!editor_) {
        return base::Fail(error_);
    }
    // Returning here also spares the plug-in a needless restart.
    if (!editor_->HasStaged()) {
        return {};
    }
    if (base::Result<void> applied = editor_->Apply(); !applied) {
        return applied;
    }
    Restart();
    return {};
}

// An empty callback is allowed and does nothing.
void SettingsSession::Restart() const {
    if (restart_) {
        restart_();
    }
}

} // namespace nimbora::shell
