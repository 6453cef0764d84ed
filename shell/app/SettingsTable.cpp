#include "shell/app/SettingsTable.h"

#include "host/st_api.h"
#include "shell/app/TerminalText.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <glib.h>
#include <string_view>
#include <vector>

namespace nimbora {
namespace {

constexpr std::int32_t kMaxRows = 10000;
constexpr std::int32_t kMaxChoices = 10000;
constexpr std::size_t kMaxTextBytes = 64 * 1024;

std::string_view Text(const char* text) {
    return text ? std::string_view(text, strnlen(text, kMaxTextBytes)) : std::string_view();
}

std::string Padded(std::string text, std::size_t width) {
    // Pads by characters, not bytes: captions are UTF-8 by now.
    const std::size_t length = g_utf8_strlen(text.c_str(), -1);
    if (length < width) {
        text.append(width - length, ' ');
    }
    return text;
}

bool IsHeading(std::int32_t kind) {
    return kind == skGroupHeading || kind == skSectionHeading;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

// The stored value of a row, read as the plug-in reads it; nothing for an absent value.
std::optional<std::string> StoredValue(const TSettingItem& item, TCfgHandle& handle) {
    const char* key = item.Key;
    switch (item.Kind) {
    case skNumber:
    case skTransparency:
    case skList: {
        const std::int32_t value = GetCFGInt(key, INT32_MIN, &handle);
        if (value == INT32_MIN) {
            return std::nullopt;
        }
        std::string text = std::to_string(value);
        if (item.Kind == skList && item.Choices && value >= 0 && value <= item.MaxIndex &&
            item.MaxIndex <= kMaxChoices) {
            text += " " + Quoted(Text(item.Choices[value]));
        }
        return text;
    }
    case skText:
    case skPictureFile:
    case skFolder: {
        static const char unset[] = "\x01";
        std::vector<char> buffer(4096);
        GetCFGString(key, unset, buffer.data(), static_cast<std::int32_t>(buffer.size()), &handle);
        if (std::strcmp(buffer.data(), unset) == 0) {
            return std::nullopt;
        }
        return Quoted(buffer.data());
    }
    case skPoint: {
        POINT p{INT32_MIN, INT32_MIN};
        GetCFGPoint(key, &p, &handle);
        if (p.x == INT32_MIN && p.y == INT32_MIN) {
            return std::nullopt;
        }
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
    case skRectangle: {
        RECT r{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
        GetCFGRect(key, &r, &handle);
        if (r.left == INT32_MIN && r.top == INT32_MIN) {
            return std::nullopt;
        }
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    case skFont: {
        TCfgFont font{};
        font.FaceName[0] = '\x01';
        GetCFGFontEx(key, &font, &handle);
        if (font.FaceName[0] == '\x01') {
            return std::nullopt;
        }
        font.FaceName[sizeof font.FaceName - 1] = '\0';
        return "face " + Quoted(font.FaceName) + " size " + std::to_string(font.PointSize) +
               " style " + std::to_string(font.Style) + " charset " + std::to_string(font.CharSet) +
               " colour " + Hex(font.Color) + " effect " + std::to_string(font.Effect) +
               " effect colour " + Hex(font.EffectColor);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> CheckPluginInfo(const TPluginInfo* info) {
    if (!info) {
        return "GetPluginInfo gave no record";
    }
    if (info->ItemCount < 0 || info->ItemCount > kMaxRows) {
        return "the settings table claims " + std::to_string(info->ItemCount) + " rows";
    }
    if (info->ItemCount > 0 && !info->Items) {
        return "the settings table has no rows";
    }
    return std::nullopt;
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

void PrintPluginHeader(std::ostream& out, const TPluginInfo& info) {
    out << "title: " << ShellText(Text(info.Title)) << "\n";
    out << "description:\n";
    // Lines end in CR LF (or CR or LF); each is shown on its own, indented.
    const std::string description = ShellText(Text(info.Description));
    std::size_t start = 0;
    while (start < description.size()) {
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
    out << "section: " << ShellText(Text(info.Section)) << "\n";
}

void PrintSettingsTable(std::ostream& out, const TPluginInfo& info,
                        std::optional<TConfigStore> store) {
    TCfgHandle handle{};
    if (store) {
        OpenCFGr(*store, &handle);
        FindSection(info.Section ? info.Section : "", kSectionRead, &handle);
    }
    out << "settings: " << info.ItemCount << " rows\n";
    for (std::int32_t row = 0; row < info.ItemCount; ++row) {
        const TSettingItem& item = info.Items[row];
        char index[16];
        std::snprintf(index, sizeof index, "%3d", row);
        std::string line = std::string(index) + "  " + Padded(ShellText(Text(item.Key)), 14) + " " +
                           Padded(KindName(item.Kind), 16) + " " + ShellText(Text(item.Caption));
        if (item.Kind == skList) {
            line += "  [";
            if (item.Choices && item.MaxIndex >= 0 && item.MaxIndex <= kMaxChoices) {
                for (std::int32_t i = 0; i <= item.MaxIndex; ++i) {
                    line += (i ? " | " : "") + std::to_string(i) + " " +
                            ShellText(Text(item.Choices[i]));
                }
            } else {
                line += "no choices";
            }
            line += "]";
        }
        if (store && item.Key && !IsHeading(item.Kind)) {
            const std::optional<std::string> value = StoredValue(item, handle);
            line += "  = " + value.value_or("(not stored)");
        }
        out << line << "\n";
    }
    if (store) {
        CloseCFGr(&handle);
    }
}

} // namespace nimbora
