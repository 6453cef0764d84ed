#include "shell/settings/SettingsSession.h"

namespace nimbora::shell {

SettingsSession::SettingsSession(const TPluginInfo* info, const std::string& storePath,
                                 std::function<void()> restart)
    : restart_(std::move(restart)) {
    model_ = SettingsModel::Build(info, error_);
    if (model_) {
        editor_ =
            std::make_unique<SettingsEditor>(*model_, SettingsStore(storePath, model_->Section()));
    }
}

bool SettingsSession::Stage(const std::vector<std::string>& assignments, std::string& error) {
    if (!editor_) {
        error = error_;
        return false;
    }
    // The plug-in writes positions and its password mark while it runs: compare with now.
    if (!editor_->HasStaged() && !editor_->Load(error)) {
        return false;
    }
    return editor_->Stage(assignments, error);
}

bool SettingsSession::Apply(std::string& error) {
    if (!editor_) {
        error = error_;
        return false;
    }
    if (!editor_->HasStaged()) {
        return true;
    }
    if (!editor_->Apply(error)) {
        return false;
    }
    Restart();
    return true;
}

void SettingsSession::Restart() const {
    if (restart_) {
        restart_();
    }
}

} // namespace nimbora::shell
