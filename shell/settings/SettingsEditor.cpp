/*
 * Holds the values read from a plug-in's store beside the changes waiting to be written. Load
 * comes first, since both forms of Stage compare a new value with what it read and drop an equal
 * one. Changes wait by row index until Apply turns them into store texts, passes them to one Write
 * and loads again. Passwords are unscrambled on reading and scrambled on writing, with a mark left
 * under the row's own key.
 */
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
    // Returns the failure message, empty when nothing is missing. stat follows symbolic links, so
    // a link to a folder passes as a folder, and a relative path is looked up from the process's
    // working directory.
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

base::Result<void> SettingsEditor::Load() {
    base::Result<std::map<std::string, std::string>> read = store_.Read();
    if (!read) {
        return std::move(read).Failed();
    }
    const std::map<std::string, std::string>& texts = read.Value();
    // Cleared only after a good read, so a failed one leaves the earlier values in place.
    stored_.clear();
    for (const auto& [key, text] : texts) {
        StoredSetting setting;
        if (const SettingRow* row = model_.Find(key)) {
            setting.Value = ValueFromStoreText(*row, text);
            // A scrambled password: its value is the password, empty when none was set.
            const std::string_view scrambledKey = ScrambledSecretKeyOf(*row);
            // The leading mark tells that the password lies under the other key; a text without it
            // keeps the value read above.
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
    return {};
}

const StoredSetting* SettingsEditor::Stored(const SettingRow& row) const {
    const auto found = stored_.find(row.Key);
    return found == stored_.end() ? nullptr : &found->second;
}

base::Result<void> SettingsEditor::Stage(const std::vector<std::string>& assignments) {
    // Collected apart from staged_, so that a bad assignment anywhere in the list leaves earlier
    // changes untouched. A key given twice keeps its last value: "KEY=1" then "KEY=2" stages 2.
    std::map<int, SettingValue> staged;
    for (const std::string& assignment : assignments) {
        // Splits at the first equals sign, so "KEY=a=b" gives the value "a=b"; "=5" has no key and
        // is refused.
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            return base::Fail("\"" + assignment + "\" is not KEY=VALUE");
        }
        const std::string key = assignment.substr(0, equals);
        const std::string typed = assignment.substr(equals + 1);
        const SettingRow* row = model_.Find(key);
        if (!row) {
            return base::Fail(NoSettingMessage(model_, key));
        }
        // Must come before ParseTypedValue, which takes no password beginning with "*".
        if (row->Secret && typed == kMaskedSecret) {
            continue;
        }
        base::Result<SettingValue> value = ParseTypedValue(*row, typed);
        if (!value) {
            return std::move(value).Failed();
        }
        if (std::string missing = MissingPath(*row, value.Value()); !missing.empty()) {
            return base::Fail(std::move(missing));
        }
        staged.insert_or_assign(row->Index, std::move(value).Value());
    }
    for (auto& [index, value] : staged) {
        const SettingRow& row = model_.Rows()[static_cast<std::size_t>(index)];
        const StoredSetting* stored = Stored(row);
        // Going back to the stored value withdraws a waiting change: with 5 stored and 7 staged,
        // typing 5 leaves nothing staged. A stored text that did not fit its row has no value to
        // equal, so the new value is staged.
        if (stored && stored->Value == value) {
            staged_.erase(index);
        } else {
            staged_.insert_or_assign(index, std::move(value));
        }
    }
    return {};
}

base::Result<void> SettingsEditor::Stage(const SettingRow& row, const SettingValue& value) {
    if (base::Result<void> checked = CheckValue(row, value); !checked) {
        return checked;
    }
    const StoredSetting* stored = Stored(row);
    if (stored && stored->Value == value) {
        staged_.erase(row.Index);
    } else {
        staged_.insert_or_assign(row.Index, value);
    }
    return {};
}

base::Result<void> SettingsEditor::Apply() {
    if (staged_.empty()) {
        return {};
    }
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [index, value] : staged_) {
        const SettingRow& row = model_.Rows()[static_cast<std::size_t>(index)];
        const std::string_view scrambledKey = ScrambledSecretKeyOf(row);
        const auto* password = std::get_if<std::string>(&value);
        if (scrambledKey.empty() || !password) {
            texts.emplace_back(row.Key, StoreTextOf(value));
        } else if (password->empty()) {
            // Both keys are emptied, since a scrambled text left behind would keep the old
            // password in the file.
            texts.emplace_back(row.Key, "");
            texts.emplace_back(scrambledKey, "");
        } else {
            // Never in clear: as the plug-in keeps it after its first start.
            texts.emplace_back(row.Key, std::string(kMaskedSecret));
            texts.emplace_back(scrambledKey, StoreTextOf(ScrambleSecret(*password)));
        }
    }
    // A failed write returns before staged_ is cleared, so Apply can be tried again.
    if (base::Result<void> written = store_.Write(texts); !written) {
        return written;
    }
    staged_.clear();
    return Load();
}

} // namespace nimbora::shell
