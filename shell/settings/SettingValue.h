#pragma once
// The value of one settings row in the three forms it takes: as the plug-in's store holds it
// (the key file's text, shell/store/ValueText.h), as a typed value for the dialog, and as a
// person types and reads it on the command line and in scripts. Pure functions; any thread.
//
// What a person types, by kind:
//   number          a whole number ("27612", "-5")
//   transparency    a whole number from 0 to kTransparencyMax
//   list            a choice's number from 0 to its highest, or the choice's caption
//   text            any text; "\xHH" stands for the byte HH. The text is kept in the shell's
//                   code page when all of it fits there, else as UTF-8. A password shows as
//                   "***" (empty when none is set) and cannot begin with "*": the plug-in
//                   takes such a value as the mark of its scrambled password.
//   picture file,   a path, kept byte for byte as typed
//   folder
//   point           X,Y
//   rectangle       LEFT,TOP,RIGHT,BOTTOM with LEFT <= RIGHT and TOP <= BOTTOM
//   font            FACE,SIZE,STYLE,CHARSET,#RRGGBB,EFFECT,#RRGGBB as the store writes it;
//                   fields left out take the default font's. SIZE 1 to 1000; STYLE 0 or 100
//                   (bold) plus 16 (italic) and 1 (underline); CHARSET 0 to 255; EFFECT 0
//                   (none), 1 (shadow) or 2 (outline)

#include "shell/settings/SettingsModel.h"
#include "shell/store/ValueText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nimbora {

// Numbers, transparency and lists hold a number; texts, picture files and the folder hold
// the bytes of their text (the code page's, as the plug-in reads them).
using SettingValue = std::variant<std::int32_t, std::string, PointValue, RectValue, FontValue>;

inline constexpr std::int32_t kTransparencyMax = 100;
inline constexpr std::int32_t kMaxPointSize = 1000;
// What a password row shows when a password is set.
inline constexpr std::string_view kMaskedSecret = "***";

// The value that the store's text gives the row, read as the store reads it; nothing when
// the text does not fit the row's kind (the plug-in then gets its default).
std::optional<SettingValue> ValueFromStoreText(const SettingRow& row, std::string_view text);
std::string StoreTextOf(const SettingValue& value);

// The value a person typed, checked against the row: nothing, with `error` naming the key and
// the form expected, when it does not fit.
std::optional<SettingValue> ParseTypedValue(const SettingRow& row, std::string_view typed,
                                            std::string& error);
// The value as a person reads it, in the form ParseTypedValue takes back (a password masked).
std::string TypedTextOf(const SettingRow& row, const SettingValue& value);

// Checks a value built by other means (the dialog's controls) as ParseTypedValue would.
bool CheckValue(const SettingRow& row, const SettingValue& value, std::string& error);

// The form the row's value takes, for messages ("a whole number", "X,Y", ...).
std::string ExpectedForm(const SettingRow& row);

// Code-page bytes of a text a person typed in UTF-8: the shell's code page when every
// character fits, else the UTF-8 itself.
std::string TextFromUtf8(std::string_view utf8);

} // namespace nimbora
