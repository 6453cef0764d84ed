/*
 * Compares a mistyped word with the key of each row that holds a value and offers the closest one
 * within a small number of edits; NoSettingMessage adds that offer to its error text.
 */
#include "shell/settings/NearKey.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace nimbora::shell {
namespace {

// Keys are short; a typed word is bounded so that a huge one costs nothing.
constexpr std::size_t kMaxCompared = 64;

// Edit distance kept in a single row: after round i, row[j] is the cost of turning the first i
// letters of a into the first j of b. "Colr" to "Color" costs 1.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, as it is the next column's diagonal.
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::optional<std::string> NearKey(const SettingsModel& model, std::string_view typed) {
    if (typed.empty() || typed.size() > kMaxCompared) {
        return std::nullopt;
    }
    // One slip in a short key, two in a longer one.
    const std::size_t allowed = typed.size() < 6 ? 1 : 2;
    std::optional<std::string> best;
    // Starting one above the limit rejects anything farther away. As the comparison is strict, the
    // earliest row wins a tie.
    std::size_t bestDistance = allowed + 1;
    for (const SettingRow& row : model.Rows()) {
        if (!row.HoldsValue) {
            continue;
        }
        const std::size_t d = Distance(typed, row.Key);
        if (d < bestDistance) {
            bestDistance = d;
            best = row.Key;
        }
    }
    return best;
}

std::string NoSettingMessage(const SettingsModel& model, std::string_view typed) {
    std::string message = "no setting \"" + std::string(typed) + "\" in the plug-in's table";
    if (const std::optional<std::string> near = NearKey(model, typed)) {
        message += " (did you mean \"" + *near + "\"?)";
    }
    return message;
}

} // namespace nimbora::shell
