#pragma once
// The plug-in's settings table as the shell uses it: one row per TSettingItem, with its key,
// kind, caption and choices decoded from the shell's code page into UTF-8. The text report,
// `veskel config` and the dialog are views of it. Built once from the plug-in's record, it is
// plain data afterwards, safe to read from any thread.
//
// A table that cannot be read at all (no record, a row count below 0 or above kMaxRows, rows
// missing) gives no model. A row with defects (no key, an unknown kind, a list without a
// usable choice list) is kept for showing, holds no value, and is named in Problems().

#include "base/result/Result.h"
#include "host/VeskelSDK.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora::shell {

inline constexpr std::int32_t kMaxRows = 10000;
// More choices than a drop-down can usefully offer is taken as a broken table.
inline constexpr std::int32_t kMaxChoiceIndex = 255;

struct SettingRow {
    int Index = 0;
    std::string Key; // the key's bytes as the plug-in gave them (ASCII in practice)
    std::int32_t Kind = 0;
    std::string Caption;              // UTF-8, the first line of the plug-in's caption
    std::string Note;                 // UTF-8, the caption's further lines (a tooltip)
    std::vector<std::string> Choices; // UTF-8; list rows only
    bool HoldsValue = false;          // a value row whose key and kind the store can take
    bool Secret = false;              // a password: never shown in clear

    bool IsHeading() const { return Kind == skSectionHeading || Kind == skGroupHeading; }
};

class SettingsModel {
public:
    // The model, or a failure saying why the record cannot be used.
    static base::Result<SettingsModel> Build(const TPluginInfo* info);

    const std::string& Title() const { return title_; }             // UTF-8
    const std::string& Description() const { return description_; } // UTF-8, lines as given
    const std::string& Section() const { return section_; }         // bytes, as stored
    const std::vector<SettingRow>& Rows() const { return rows_; }
    const std::vector<std::string>& Problems() const { return problems_; }

    // The value row with the key (the first, should the table repeat it), or null.
    const SettingRow* Find(std::string_view key) const;

private:
    std::string title_;
    std::string description_;
    std::string section_;
    std::vector<SettingRow> rows_;
    std::vector<std::string> problems_;
};

// Name of a row kind ("list", "font", ...).
std::string KindName(std::int32_t kind);

} // namespace nimbora::shell
