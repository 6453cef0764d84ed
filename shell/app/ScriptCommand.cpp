/*
 * Turns one line of script text into a ScriptCommand, or into a failure that names the verb and
 * what it needs. The line is split at blanks, the first word picks the verb from a table, and a
 * switch checks the number and range of the other words before filling the fields that verb uses.
 * Parsing touches no window and keeps no state between calls, so the same line can be parsed once
 * to look ahead and again when it runs.
 */
#include "shell/app/ScriptCommand.h"

#include "shell/veskelex/Clock.h"

#include <charconv>
#include <map>
#include <vector>

namespace nimbora::shell {
namespace {

using Verb = ScriptCommand::Verb;

// The words are views into `line` and must not outlive its text. Runs of spaces and tabs count as
// one separator, and a blank line gives no words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // Blanks at the end of the line leave `i` at `start`, which must not add an empty word.
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// KEY=VALUE words of a settings line; double quotes keep spaces in a word and are dropped.
std::optional<std::vector<std::string>> QuotedWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" gives one empty word where blanks would give
            // none. Quotes may also open in the middle: KEY="A B" and "KEY=A B" both become KEY=A
            // B.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // word grows in it.
                word.clear();
            }
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A quote left open makes the whole line invalid rather than ending the word at the line's
    // end.
    if (quoted) {
        return std::nullopt;
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// Takes the text only when all of it is a decimal number in lowest..highest: "12x", "+5" and an
// empty text fail. `value` may already be overwritten when the range check fails, so callers use
// it only after true.
template <typename T>
bool Number(std::string_view text, T& value, T lowest, T highest) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= lowest && value <= highest;
}

// Splits at the first comma: "12,-5" gives x 12 and y -5. "1,2,3" fails, because "2,3" is not a
// number to its end.
bool Pair(std::string_view text, POINT& point) {
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos &&
           Number<LONG>(text.substr(0, comma), point.x, -1000000, 1000000) &&
           Number<LONG>(text.substr(comma + 1), point.y, -1000000, 1000000);
}

// `month` must already be within 1 to 12, as it indexes the table. February 2024 allows 28 + 1 =
// 29 days; 1900 divides by 100 but not by 400, so its February keeps 28.
bool DaysInMonthOk(int year, int month, int day) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day >= 1 && day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// "YYYY-MM-DD" and "HH:MM[:SS]" as UTC milliseconds since 1970.
bool UtcTime(std::string_view date, std::string_view time, std::int64_t& utc) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order matters: the length is checked before the fixed positions are read, and the
    // month's range before DaysInMonthOk uses it as an index.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' ||
        !Number(date.substr(0, 4), year, 1601, 9999) || !Number(date.substr(5, 2), month, 1, 12) ||
        !Number(date.substr(8, 2), day, 1, 31) || !DaysInMonthOk(year, month, day)) {
        return false;
    }
    if ((time.size() != 5 && time.size() != 8) || time[2] != ':' ||
        !Number(time.substr(0, 2), hour, 0, 23) || !Number(time.substr(3, 2), minute, 0, 59)) {
        return false;
    }
    // Without this part `second` keeps its 0, so 12:30 means 12:30:00.
    if (time.size() == 8 && (time[5] != ':' || !Number(time.substr(6, 2), second, 0, 59))) {
        return false;
    }
    utc = UtcFromCivil(year, month, day, hour, minute, second);
    return true;
}

} // namespace

base::Result<ScriptCommand> ParseScriptCommand(std::string_view line) {
    static const std::map<std::string_view, Verb> verbs = {
        {"move", Verb::Move},         {"click", Verb::Click},     {"dblclick", Verb::DoubleClick},
        {"rclick", Verb::RightClick}, {"drag", Verb::Drag},       {"hover", Verb::Hover},
        {"leave", Verb::Leave},       {"menu", Verb::Menu},       {"msgbox", Verb::MessageBox},
        {"clock", Verb::Clock},       {"advance", Verb::Advance}, {"wait", Verb::Wait},
        {"snapshot", Verb::Snapshot}, {"print", Verb::Print},     {"quit", Verb::Quit},
        {"settings", Verb::Settings}, {"apply", Verb::Apply},     {"browser", Verb::Browser},
    };
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
        return base::Fail("empty line");
    }
    const auto verb = verbs.find(words[0]);
    if (verb == verbs.end()) {
        return base::Fail("unknown command \"" + std::string(words[0]) + "\"");
    }
    ScriptCommand command;
    command.Action = verb->second;
    const std::string name(words[0]);
    const std::size_t count = words.size() - 1;
    const auto fail = [&](const std::string& usage) { return base::Fail(name + " " + usage); };
    switch (command.Action) {
    case Verb::Move:
    case Verb::Click:
    case Verb::DoubleClick:
    case Verb::RightClick:
        if (count != 2 || !Number(words[1], command.Window, 1, 1000000) ||
            !Pair(words[2], command.Point)) {
            return fail("needs a window number and a point X,Y");
        }
        break;
    case Verb::Drag:
        if (count != 2 || !Number(words[1], command.Window, 1, 1000000) ||
            !Pair(words[2], command.Point)) {
            return fail("needs a window number and an offset DX,DY");
        }
        break;
    case Verb::Settings: {
        // Words has split at blanks inside quotes too, so the assignments are read again from the
        // raw text behind the verb. words[0] points into `line`, which gives the offset: for two
        // leading spaces and "settings" it is 2 + 8 = 10.
        const std::size_t verbEnd =
            static_cast<std::size_t>(words[0].data() - line.data()) + words[0].size();
        std::optional<std::vector<std::string>> assignments = QuotedWords(line.substr(verbEnd));
        if (!assignments || assignments->empty()) {
            return fail("needs KEY=VALUE words (\"KEY=A VALUE\" in quotes for spaces)");
        }
        command.Words = std::move(*assignments);
        break;
    }
    case Verb::Hover:
    case Verb::Leave:
    case Verb::Print:
    case Verb::Quit:
    case Verb::Apply:
        if (count != 0) {
            return fail("takes nothing more");
        }
        break;
    case Verb::Menu:
        // Zero stands for a dismissal, which is why a typed id starts at 1 and "menu 0" is
        // refused.
        if (count == 1 && words[1] == "dismiss") {
            command.Number = 0;
        } else if (count != 1 || !Number<std::int64_t>(words[1], command.Number, 1, 0xFFFF)) {
            return fail("needs an item id (1 to 65535) or \"dismiss\"");
        }
        break;
    case Verb::MessageBox:
        if (count != 1 || !Number<std::int64_t>(words[1], command.Number, 0, INT32_MAX)) {
            return fail("needs the button's number (1 is OK)");
        }
        break;
    case Verb::Clock:
        if (count != 2 || !UtcTime(words[1], words[2], command.Number)) {
            return fail("needs a UTC time YYYY-MM-DD HH:MM[:SS]");
        }
        break;
    case Verb::Advance:
        if (count != 1 ||
            !Number<std::int64_t>(words[1], command.Number, 0, kMaxAdvanceMilliseconds)) {
            return fail("needs milliseconds, at most " + std::to_string(kMaxAdvanceMilliseconds) +
                        " (a week)");
        }
        break;
    case Verb::Wait:
        // Set first, so that it stands when no time-out is given; a number in the line overwrites
        // it.
        command.Number = kDefaultWaitMilliseconds;
        if (count > 1 ||
            (count == 1 && !Number<std::int64_t>(words[1], command.Number, 0, 3600000))) {
            return fail("takes at most a time-out in milliseconds (up to 3600000)");
        }
        break;
    case Verb::Browser:
        if (count != 1 || (words[1] != "none" && words[1] != "default")) {
            return fail("needs \"none\" or \"default\"");
        }
        command.Number = words[1] == "default" ? 1 : 0;
        break;
    case Verb::Snapshot:
        if (count < 1 || count > 2 || !Number(words[1], command.Window, 1, 1000000)) {
            return fail("needs a window number and maybe a file name");
        }
        // "snapshot 2" writes window-2.png. A file name cannot contain blanks here: a third word
        // makes the count too high.
        command.File = count == 2 ? std::string(words[2])
                                  : "window-" + std::to_string(command.Window) + ".png";
        break;
    }
    return command;
}

} // namespace nimbora::shell
