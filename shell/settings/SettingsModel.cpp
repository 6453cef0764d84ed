#include "shell/settings/SettingsModel.h"

#include "shell/settings/TerminalText.h"
#include "shell/store/StoreSession.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace nimbora {
namespace {

// Longest text read from the plug-in's record; a text without its zero ends there.
constexpr std::size_t kMaxRecordTextBytes = 64 * 1024;

std::string_view Bytes(const char* text) {
    return text ? std::string_view(text, strnlen(text, kMaxRecordTextBytes)) : std::string_view();
}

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

bool IsSecretKey(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos;
}

} // namespace

std::optional<SettingsModel> SettingsModel::Build(const TPluginInfo* info, std::string& error) {
    if (!info) {
        error = "GetPluginInfo gave no record";
        return std::nullopt;
    }
    if (info->ItemCount < 0 || info->ItemCount > kMaxRows) {
        error = "the settings table claims " + std::to_string(info->ItemCount) + " rows";
        return std::nullopt;
    }
    if (info->ItemCount > 0 && !info->Items) {
        error = "the settings table has no rows";
        return std::nullopt;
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
        row.index = i;
        row.key = std::string(Bytes(item.Key));
        row.kind = item.Kind;
        row.caption = ShellText(Bytes(item.Caption));
        // Lines after the first are a note on the row.
        if (const std::size_t end = row.caption.find_first_of("\r\n"); end != std::string::npos) {
            const std::size_t note = row.caption.find_first_not_of("\r\n", end);
            row.note = note == std::string::npos ? "" : row.caption.substr(note);
            row.caption.resize(end);
        }
        const std::string name = "row " + std::to_string(i);
        bool usable = true;
        if (!IsKnownKind(item.Kind)) {
            model.problems_.push_back(name + ": unknown kind " + std::to_string(item.Kind));
            usable = false;
        }
        if (item.Kind == skList) {
            if (!item.Choices || item.MaxIndex < 0 || item.MaxIndex > kMaxChoiceIndex) {
                model.problems_.push_back(name + ": a list with " +
                                          (item.Choices
                                               ? "MaxIndex " + std::to_string(item.MaxIndex)
                                               : std::string("no choices")));
                usable = false;
            } else {
                for (std::int32_t c = 0; c <= item.MaxIndex; ++c) {
                    row.choices.push_back(ShellText(Bytes(item.Choices[c])));
                }
            }
        }
        if (!row.IsHeading() && usable) {
            if (!IsStorableKey(row.key.c_str())) {
                model.problems_.push_back(
                    name + ": " +
                    (row.key.empty() ? std::string("no key")
                                     : "the key " + Quoted(row.key) + " cannot be stored"));
            } else {
                row.holdsValue = true;
                row.secret = item.Kind == skText && IsSecretKey(row.key);
            }
        }
        model.rows_.push_back(std::move(row));
    }
    return model;
}

const SettingRow* SettingsModel::Find(std::string_view key) const {
    for (const SettingRow& row : rows_) {
        if (row.holdsValue && row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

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

} // namespace nimbora
