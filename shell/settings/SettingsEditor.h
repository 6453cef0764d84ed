#pragma once
// The stored values of a plug-in's settings rows and the changes waiting to be applied: what
// `veskel config`, the scripts' "settings" and "apply" and the dialog edit. Changes are
// checked when they are staged, all of one call or none; Apply writes every staged change in
// one replacement of the store's file and then reads the values again. Changes equal to the
// stored value are dropped, so that applying writes only what a person changed. One thread
// at a time (the user-interface thread in a run).

#include "shell/settings/SettingValue.h"
#include "shell/settings/SettingsModel.h"
#include "shell/settings/SettingsStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::shell {

struct StoredSetting {
    std::string Text;                  // as the store's file holds it
    std::optional<SettingValue> Value; // nothing when the text does not fit the row's kind
};

class SettingsEditor {
public:
    SettingsEditor(const SettingsModel& model, SettingsStore store);

    const SettingsModel& Model() const { return model_; }
    const SettingsStore& Store() const { return store_; }

    // Reads the stored values anew; a failure when the store cannot be read.
    base::Result<void> Load();
    // The row's stored value, or null when the store holds none for it.
    const StoredSetting* Stored(const SettingRow& row) const;

    // Stages "KEY=VALUE" assignments as a person types them (SettingValue.h). Nothing is
    // staged when one of them names no row or does not fit its kind; the failure names it. A
    // password row given the masked "***" keeps its stored password.
    base::Result<void> Stage(const std::vector<std::string>& assignments);
    // Stages one value built by the dialog's controls, checked like a typed one.
    base::Result<void> Stage(const SettingRow& row, const SettingValue& value);
    bool HasStaged() const { return !staged_.empty(); }
    void Discard() { staged_.clear(); }

    // Writes what is staged at once and reads the values again. A failure when the store
    // cannot be written; nothing is written then and the changes stay staged.
    base::Result<void> Apply();

private:
    const SettingsModel& model_;
    SettingsStore store_;
    std::map<std::string, StoredSetting> stored_;
    std::map<int, SettingValue> staged_; // by row index
};

} // namespace nimbora::shell
