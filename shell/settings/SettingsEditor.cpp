#include "shell/settings/SettingsEditor.h"

#include "shell/settings/NearKey.h"
#include "shell/settings/TerminalText.h"

#include <algorithm>
#include <sys/stat.h>

namespace nimbora::shell {
namespace {

// A picture or a folder that a person names must be there: a skin without its background
// shows no window at all, and then Setup can no longer be reached with the mouse. The
// plug-in reads "\" as "/". An empty path stays allowed (no picture).
std::string MissingPath(const SettingRow& row, const SettingValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    if ((row.Kind != skPictureFile && row.Kind != skFolder) || !text || text->empty()) {
        return {};
    }
    std::string path = *text;
    std::replace(path.begin(), path.end(), '\\', '/');
    struct stat info {};
    const bool there = ::stat(path.c_str(), &info) == 0;
    if (row.Kind == skFolder) {
        return there && S_ISDIR(info.st_mode) ? "" : row.Key + ": no folder " + Quoted(*text);
    }
    return there && S_ISREG(info.st_mode) ? "" : row.Key + ": no picture file " + Quoted(*text);
}

} // namespace
} // namespace nimbora::shell

namespace nimbora::shell {

SettingsEditor::SettingsEditor(const SettingsModel& model, SettingsStore store)
    : model_(model), store_(std::move(store)) {}

bool SettingsEditor::Load(std::string& error) {
    std::map<std::string, std::string> texts;
    if (!store_.Read(texts, error)) {
        return false;
    }
    stored_.clear();
    for (const auto& [key, text] : texts) {
        StoredSetting setting;
        if (const SettingRow* row = model_.Find(key)) {
            setting.Value = ValueFromStoreText(*row, text);
            // A scrambled password: its value is the password, empty when none was set.
            const std::string_view scrambledKey = ScrambledSecretKeyOf(*row);
            if (!scrambledKey.empty() && text.starts_with('*')) {
                const auto scrambled = texts.find(std::string(scrambledKey));
                setting.Value = scrambled == texts.end()
                                    ? std::string()
                                    : ScrambleSecret(DecodeText(scrambled->second));
            }
        }
        setting.Text = text; // copied: a password's row reads its scrambled key too
        stored_.emplace(key, std::move(setting));
    }
    return true;
}

const StoredSetting* SettingsEditor::Stored(const SettingRow& row) const {
    const auto found = stored_.find(row.Key);
    return found == stored_.end() ? nullptr : &found->second;
}

bool SettingsEditor::Stage(const std::vector<std::string>& assignments, std::string& error) {
    std::map<int, SettingValue> staged;
    for (const std::string& assignment : assignments) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "\"" + assignment + "\" is not KEY=VALUE";
            return false;
        }
        const std::string key = assignment.substr(0, equals);
        const std::string typed = assignment.substr(equals + 1);
        const SettingRow* row = model_.Find(key);
        if (!row) {
            error = NoSettingMessage(model_, key);
            return false;
        }
        if (row->Secret && typed == kMaskedSecret) {
            continue;
        }
        std::optional<SettingValue> value = ParseTypedValue(*row, typed, error);
        if (!value) {
            return false;
        }
        if (const std::string missing = MissingPath(*row, *value); !missing.empty()) {
            error = missing;
            return false;
        }
        staged.insert_or_assign(row->Index, std::move(*value));
    }
    for (auto& [index, value] : staged) {
        const SettingRow& row = model_.Rows()[static_cast<std::size_t>(index)];
        const StoredSetting* stored = Stored(row);
        if (stored && stored->Value == value) {
            staged_.erase(index);
        } else {
            staged_.insert_or_assign(index, std::move(value));
        }
    }
    return true;
}

bool SettingsEditor::Stage(const SettingRow& row, const SettingValue& value, std::string& error) {
    if (!CheckValue(row, value, error)) {
        return false;
    }
    const StoredSetting* stored = Stored(row);
    if (stored && stored->Value == value) {
        staged_.erase(row.Index);
    } else {
        staged_.insert_or_assign(row.Index, value);
    }
    return true;
}

bool SettingsEditor::Apply(std::string& error) {
    if (staged_.empty()) {
        return true;
    }
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [index, value] : staged_) {
        const SettingRow& row = model_.Rows()[static_cast<std::size_t>(index)];
        const std::string_view scrambledKey = ScrambledSecretKeyOf(row);
        const auto* password = std::get_if<std::string>(&value);
        if (scrambledKey.empty() || !password) {
            texts.emplace_back(row.Key, StoreTextOf(value));
        } else if (password->empty()) {
            texts.emplace_back(row.Key, "");
            texts.emplace_back(scrambledKey, "");
        } else {
            // Never in clear: as the plug-in keeps it after its first start.
            texts.emplace_back(row.Key, std::string(kMaskedSecret));
            texts.emplace_back(scrambledKey, StoreTextOf(ScrambleSecret(*password)));
        }
    }
    if (!store_.Write(texts, error)) {
        return false;
    }
    staged_.clear();
    return Load(error);
}

} // namespace nimbora::shell
