/*
 * Carries out the config command: shows a plug-in's settings as text and writes new values to its
 * store. Config first sorts the words into assignments, passwords read from standard input, and
 * keys to show; then it stages and applies all changes together, and prints last. A bare key that
 * names no row, or a password that cannot be read, therefore ends the command before anything is
 * staged.
 */
#include "shell/app/ConfigCommand.h"

#include "base/text/ControlText.h"
#include "shell/app/PluginSettings.h"
#include "shell/settings/NearKey.h"
#include "shell/settings/TerminalText.h"

#include "shell/app/SecretInput.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace nimbora::shell {
namespace {

void PrintRow(std::ostream& out, const SettingsEditor& editor, const SettingRow& row) {
    const StoredSetting* stored = editor.Stored(row);
    if (!stored) {
        out << "# " << row.Key << ": not stored\n";
    } else if (!stored->Value) {
        // The stored text does not read as a value of this row. For a secret row the text itself
        // is held back, as it may be the password.
        out << "# " << row.Key << ": stored "
            << (row.Secret ? std::string("a value") : Quoted(DecodeText(stored->Text)))
            << ", which is not " << ExpectedForm(row) << "\n";
    } else {
        out << row.Key << "=" << TypedTextOf(row, *stored->Value) << "\n";
    }
}

// A line for the terminal: control characters escaped when the output is one.
std::string ForOutput(const std::string& line, bool terminal) {
    // Output to a file or pipe keeps its bytes unchanged, so that a script gets the values as they
    // are.
    return terminal ? text::EscapeControls(line, text::StrayHighBytes::Escape) : line;
}

// A secret row given as "KEY=-": its password comes from standard input.
struct SecretFromInput {
    const SettingRow* Row;
    std::string Password;
};

bool IsSecretFromInput(const SettingsModel& model, const std::string& word) {
    // Without a "=" `equals` is npos: substr then yields the whole word, and npos + 1 wraps to 0,
    // so the whole word is compared with "-". For "KEY=" the comparison starts at the word's end,
    // which is allowed, and finds an empty text that does not match.
    const std::size_t equals = word.find('=');
    const SettingRow* row = model.Find(word.substr(0, equals));
    return row && row->Secret && word.compare(equals + 1, std::string::npos, "-") == 0;
}

} // namespace

int Config(const CommandLine& line, std::ostream& out, std::ostream& err) {
    PluginSettings settings;
    if (!OpenPluginSettings(line, settings, err)) {
        return 1;
    }
    const SettingsModel& model = *settings.Model;
    SettingsEditor& editor = *settings.Editor;

    std::vector<std::string> assignments;
    std::vector<SecretFromInput> secrets;
    std::vector<const SettingRow*> shown;
    // Declared after `secrets`, so its destructor runs first on every return, while the vector it
    // refers to still exists.
    struct Wipe {
        std::vector<SecretFromInput>& Secrets;
        ~Wipe() {
            for (SecretFromInput& secret : Secrets) {
                std::fill(secret.Password.begin(), secret.Password.end(), '\0');
            }
        }
    } wipe{secrets};
    for (const std::string& word : line.Settings) {
        if (IsSecretFromInput(model, word)) {
            // Not null: IsSecretFromInput has just found a row for this same key.
            const SettingRow* row = model.Find(word.substr(0, word.find('=')));
            // One line is read for each such word, in the order of the words.
            base::Result<std::string> password =
                ReadSecretLine(row->Key + " (not shown)", kMaxProxyTextBytes);
            if (!password) {
                err << "veskel: " << row->Key
                    << "=- reads the value from standard input: " << password.Error()
                    << "; nothing was written\n";
                return 1;
            }
            secrets.push_back({row, std::move(password).Value()});
            continue;
        }
        if (word.find('=') != std::string::npos) {
            assignments.push_back(word);
            continue;
        }
        const SettingRow* row = model.Find(word);
        if (!row) {
            err << "veskel: " << NoSettingMessage(model, word) << "\n";
            return 1;
        }
        shown.push_back(row);
    }
    if (line.Settings.empty()) {
        // Rows may share a key: insert reports a repeated one, and only the first row that holds a
        // value is shown. HoldsValue is tested first, so that a row without a value does not claim
        // the key.
        std::set<std::string> seen;
        for (const SettingRow& row : model.Rows()) {
            if (row.HoldsValue && seen.insert(row.Key).second) {
                shown.push_back(&row);
            }
        }
    }

    if (!assignments.empty() || !secrets.empty()) {
        base::Result<void> staged = editor.Stage(assignments);
        // The first failure stays in `staged`: later secrets are then skipped and its message is
        // the one printed.
        for (const SecretFromInput& secret : secrets) {
            if (staged) {
                staged = editor.Stage(*secret.Row, SettingValue(secret.Password));
            }
        }
        if (!staged) {
            err << "veskel: " << text::EscapeControls(staged.Error(), text::StrayHighBytes::Escape)
                << "; nothing was written\n";
            return 1;
        }
        // Unlike the failures above, this message does not promise that nothing was written.
        if (const base::Result<void> applied = editor.Apply(); !applied) {
            err << "veskel: " << text::EscapeControls(applied.Error(), text::StrayHighBytes::Escape)
                << "\n";
            return 1;
        }
    }
    // isatty needs a descriptor, which a stream does not offer, so `out` is taken to be the
    // standard output.
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    std::ostringstream rows;
    for (const SettingRow* row : shown) {
        PrintRow(rows, editor, *row);
    }
    out << ForOutput(rows.str(), terminal);
    // Problems in the settings table are reported but leave the exit status at 0.
    for (const std::string& problem : model.Problems()) {
        err << "veskel: " << line.Plugin << ": "
            << text::EscapeControls(problem, text::StrayHighBytes::Escape) << "\n";
    }
    return 0;
}

} // namespace nimbora::shell
