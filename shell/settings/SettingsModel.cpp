/*
 * Turns the plug-in's raw C record into rows that own their strings, so that later readers need
 * neither its pointers nor its code page. Build refuses a record whose row table cannot be walked,
 * but keeps a defective row, notes the defect and leaves HoldsValue false. Find passes over such
 * rows, which keeps them out of reach of anyone who looks up a setting by its key.
 */
#include "shell/settings/SettingsModel.h"

#include "shell/settings/TerminalText.h"
#include "shell/store/StoreSession.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace nimbora::shell {
namespace {

// Longest text read from the plug-in's record; a text without its zero ends there.
constexpr std::size_t kMaxRecordTextBytes = 64 * 1024;

// A null pointer gives an empty view. The view still points into the plug-in's memory, so callers
// copy or convert it at once.
std::string_view Bytes(const char* text) {
    return text ? std::string_view(text, strnlen(text, kMaxRecordTextBytes)) : std::string_view();
}

// A kind added here needs a name in KindName and, where it carries a value, handling in the value
// functions.
bool IsKnownKind(std::int32_t kind) {
    switch (kind) {
    case skNumber:
    case skText:
    case skPictureFile:
    case skFolder:
    case skGroupHeading:
    case skRectangle:
    case skTransparency:
    case skSectionHeading:
    case skFont:
    case skPoint:
    case skList:
        return true;
    default:
        return false;
    }
}

// Matches anywhere in the key and in any letter case, so "MyPassWord2" counts. The unsigned char
// matters: tolower is undefined for negative values other than EOF.
bool IsSecretKey(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos;
}

} // namespace

base::Result<SettingsModel> SettingsModel::Build(const TPluginInfo* info) {
    if (!info) {
        return base::Fail("GetPluginInfo gave no record");
    }
    if (info->ItemCount < 0 || info->ItemCount > kMaxRows) {
        return base::Fail("the settings table claims " + std::to_string(info->ItemCount) + " rows");
    }
    // Zero rows with a null table pass, as the loop below then never touches Items.
    if (info->ItemCount > 0 && !info->Items) {
        return base::Fail("the settings table has no rows");
    }
    SettingsModel model;
    model.title_ = ShellText(Bytes(info->Title));
    model.description_ = ShellText(Bytes(info->Description));
    model.section_ = std::string(Bytes(info->Section));
    if (!IsStorableSection(model.section_.c_str())) {
        model.problems_.push_back("the plug-in names no usable settings section");
    }
    for (std::int32_t i = 0; i < info->ItemCount; ++i) {
        const TSettingItem& item = info->Items[i];
        SettingRow row;
        row.Index = i;
        row.Key = std::string(Bytes(item.Key));
        row.Kind = item.Kind;
        row.Caption = ShellText(Bytes(item.Caption));
        // Lines after the first are a note on the row.
        if (const std::size_t end = row.Caption.find_first_of("\r\n"); end != std::string::npos) {
            // Taken before the caption is cut. "Colour\r\nof text" has its first break at 6 and
            // its note from 8, giving "Colour" and "of text"; a caption that merely ends in a
            // break has no note.
            const std::size_t note = row.Caption.find_first_not_of("\r\n", end);
            row.Note = note == std::string::npos ? "" : row.Caption.substr(note);
            row.Caption.resize(end);
        }
        const std::string name = "row " + std::to_string(i);
        bool usable = true;
        if (!IsKnownKind(item.Kind)) {
            model.problems_.push_back(name + ": unknown kind " + std::to_string(item.Kind));
            usable = false;
        }
        if (item.Kind == skList) {
            // Choices is tested before it is indexed. MaxIndex is the highest index, not a count:
            // 2 means three choices, and the limit of 255 allows 256.
            if (!item.Choices || item.MaxIndex < 0 || item.MaxIndex > kMaxChoiceIndex) {
                model.problems_.push_back(name + ": a list with " +
                                          (item.Choices
                                               ? "MaxIndex " + std::to_string(item.MaxIndex)
                                               : std::string("no choices")));
                usable = false;
            } else {
                for (std::int32_t c = 0; c <= item.MaxIndex; ++c) {
                    row.Choices.push_back(ShellText(Bytes(item.Choices[c])));
                }
            }
        }
        // Headings skip the key check, so one without a key is no problem to report.
        if (!row.IsHeading() && usable) {
            if (!IsStorableKey(row.Key.c_str())) {
                model.problems_.push_back(
                    name + ": " +
                    (row.Key.empty() ? std::string("no key")
                                     : "the key " + Quoted(row.Key) + " cannot be stored"));
            } else {
                row.HoldsValue = true;
                row.Secret = item.Kind == skText && IsSecretKey(row.Key);
            }
        }
        // Defective rows are added too, so that a row's Index is always its position in Rows();
        // SettingsEditor looks rows up that way.
        model.rows_.push_back(std::move(row));
    }
    return model;
}

// The pointer leads into rows_, so it must not outlive the model.
const SettingRow* SettingsModel::Find(std::string_view key) const {
    for (const SettingRow& row : rows_) {
        if (row.HoldsValue && row.Key == key) {
            return &row;
        }
    }
    return nullptr;
}

// The default case is reached in practice, since Build keeps rows of unknown kind.
std::string KindName(std::int32_t kind) {
    switch (kind) {
    case skNumber:
        return "number";
    case skText:
        return "text";
    case skPictureFile:
        return "picture file";
    case skFolder:
        return "folder";
    case skGroupHeading:
        return "group heading";
    case skRectangle:
        return "rectangle";
    case skTransparency:
        return "transparency";
    case skSectionHeading:
        return "section heading";
    case skFont:
        return "font";
    case skPoint:
        return "point";
    case skList:
        return "list";
    default:
        return "kind " + std::to_string(kind);
    }
}

} // namespace nimbora::shell
