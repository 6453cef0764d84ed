#include "shell/app/ConfigCommand.h"

#include "shell/app/PluginSettings.h"
#include "shell/settings/TerminalText.h"

#include <iostream>
#include <set>
#include <string>

namespace nimbora {
namespace {

void PrintRow(std::ostream& out, const SettingsEditor& editor, const SettingRow& row) {
    const StoredSetting* stored = editor.Stored(row);
    if (!stored) {
        out << "# " << row.key << ": not stored\n";
    } else if (!stored->value) {
        out << "# " << row.key << ": stored "
            << (row.secret ? std::string("a value") : Quoted(DecodeText(stored->text)))
            << ", which is not " << ExpectedForm(row) << "\n";
    } else {
        out << row.key << "=" << TypedTextOf(row, *stored->value) << "\n";
    }
}

// The password of a "KEY=-" word for a secret row, read from standard input.
bool ReadSecretFromInput(const SettingsModel& model, std::string& word, std::ostream& err) {
    const std::size_t equals = word.find('=');
    const SettingRow* row = model.Find(word.substr(0, equals));
    if (!row || !row->secret || word.compare(equals + 1, std::string::npos, "-") != 0) {
        return true;
    }
    std::string secret;
    if (!std::getline(std::cin, secret)) {
        err << "veskel: " << row->key << "=- reads the value from standard input, which is empty\n";
        return false;
    }
    if (!secret.empty() && secret.back() == '\r') {
        secret.pop_back();
    }
    word.resize(equals + 1);
    word += secret;
    return true;
}

} // namespace

int Config(const CommandLine& line, std::ostream& out, std::ostream& err) {
    PluginSettings settings;
    if (!OpenPluginSettings(line, settings, err)) {
        return 1;
    }
    const SettingsModel& model = *settings.model;
    SettingsEditor& editor = *settings.editor;

    std::vector<std::string> assignments;
    std::vector<const SettingRow*> shown;
    for (const std::string& word : line.settings) {
        if (word.find('=') != std::string::npos) {
            assignments.push_back(word);
            if (!ReadSecretFromInput(model, assignments.back(), err)) {
                return 1;
            }
            continue;
        }
        const SettingRow* row = model.Find(word);
        if (!row) {
            err << "veskel: no setting \"" << word << "\" in the plug-in's table\n";
            return 1;
        }
        shown.push_back(row);
    }
    if (line.settings.empty()) {
        std::set<std::string> seen;
        for (const SettingRow& row : model.rows()) {
            if (row.holdsValue && seen.insert(row.key).second) {
                shown.push_back(&row);
            }
        }
    }

    std::string error;
    if (!assignments.empty()) {
        if (!editor.Stage(assignments, error)) {
            err << "veskel: " << error << "; nothing was written\n";
            return 1;
        }
        if (!editor.Apply(error)) {
            err << "veskel: " << error << "\n";
            return 1;
        }
    }
    for (const SettingRow* row : shown) {
        PrintRow(out, editor, *row);
    }
    for (const std::string& problem : model.problems()) {
        err << "veskel: " << line.plugin << ": " << problem << "\n";
    }
    return 0;
}

} // namespace nimbora
