/*
 * Turns the settings model into lines of text: a header with title, description and section, then
 * one line per row and one per problem. The editor is optional; with it, a row that holds a value
 * is looked up in the store and Shown picks the form for what is found. Keys and the section pass
 * through ShellText first, which Padded's counting of UTF-8 characters relies on.
 */
#include "shell/app/SettingsTable.h"

#include "shell/settings/TerminalText.h"

#include <cstdio>
#include <glib.h>

namespace nimbora::shell {
namespace {

// A text already `width` characters long or longer comes back whole, so a long key pushes the rest
// of its line to the right instead of being cut.
std::string Padded(std::string text, std::size_t width) {
    // Pads by characters, not bytes: captions are UTF-8 by now.
    const std::size_t length = g_utf8_strlen(text.c_str(), -1);
    if (length < width) {
        text.append(width - length, ' ');
    }
    return text;
}

// Six digits at least, so 0xFF shows as 0x0000FF; a value above 0xFFFFFF shows its further digits
// too.
std::string ColourHex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

// The type held in the variant decides the form, not the row's kind, which only adds a list's
// choice. Types without a branch of their own end at StoreTextOf, the store's own spelling.
std::string Shown(const SettingRow& row, const StoredSetting& stored) {
    if (!stored.Value) {
        return "(does not fit: " + Quoted(DecodeText(stored.Text)) + ")";
    }
    const SettingValue& value = *stored.Value;
    if (const auto* n = std::get_if<std::int32_t>(&value)) {
        std::string text = std::to_string(*n);
        // The number comes from the store and may lie outside the list: with three choices, 2 is
        // followed by the choice's text, while 3 and -1 stay bare numbers.
        if (row.Kind == skList && *n >= 0 && static_cast<std::size_t>(*n) < row.Choices.size()) {
            text += " " + Quoted(row.Choices[static_cast<std::size_t>(*n)]);
        }
        return text;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return row.Secret ? TypedTextOf(row, value) : Quoted(*text);
    }
    if (const auto* font = std::get_if<FontValue>(&value)) {
        return "face " + Quoted(font->Face) + " size " + std::to_string(font->PointSize) +
               " style " + std::to_string(font->Style) + " charset " +
               std::to_string(font->CharSet) + " colour " + ColourHex(font->Color) + " effect " +
               std::to_string(font->Effect) + " effect colour " + ColourHex(font->EffectColor);
    }
    return StoreTextOf(value);
}

} // namespace

void PrintPluginHeader(std::ostream& out, const SettingsModel& model) {
    out << "title: " << model.Title() << "\n";
    out << "description:\n";
    // Lines end in CR LF (or CR or LF); each is shown on its own, indented.
    const std::string& description = model.Description();
    std::size_t start = 0;
    while (start < description.size()) {
        // Each round prints the text up to the next break, then steps over one CR, one LF or one
        // CR LF pair. So "a\r\n\r\nb" gives "a", an empty line and "b", and a break at the very
        // end adds no further line.
        std::size_t end = description.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = description.size();
        }
        out << "  " << description.substr(start, end - start) << "\n";
        start = end;
        if (start < description.size() && description[start] == '\r') {
            ++start;
        }
        if (start < description.size() && description[start] == '\n') {
            ++start;
        }
    }
    out << "section: " << ShellText(model.Section()) << "\n";
}

void PrintSettingsTable(std::ostream& out, const SettingsModel& model,
                        const SettingsEditor* values) {
    out << "settings: " << model.Rows().size() << " rows\n";
    for (const SettingRow& row : model.Rows()) {
        char index[16];
        // Right-aligned to three places, so the key column stays in line up to index 999.
        std::snprintf(index, sizeof index, "%3d", row.Index);
        std::string line = std::string(index) + "  " + Padded(ShellText(row.Key), 14) + " " +
                           Padded(KindName(row.Kind), 16) + " " + row.Caption;
        if (row.Kind == skList) {
            line += "  [";
            for (std::size_t i = 0; i < row.Choices.size(); ++i) {
                line += (i ? " | " : "") + std::to_string(i) + " " + row.Choices[i];
            }
            line += row.Choices.empty() ? "no choices]" : "]";
        }
        // `values` may be null, which leaves the value part out of every line; so does a row that
        // holds no value, such as a heading.
        if (values && row.HoldsValue) {
            const StoredSetting* stored = values->Stored(row);
            line += "  = " + (stored ? Shown(row, *stored) : std::string("(not stored)"));
        }
        out << line << "\n";
        if (!row.Note.empty()) {
            out << "       " << row.Note << "\n";
        }
    }
    for (const std::string& problem : model.Problems()) {
        out << "problem: " << problem << "\n";
    }
}

} // namespace nimbora::shell
