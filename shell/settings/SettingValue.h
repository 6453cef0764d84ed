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
//                   code page when all of it fits there, else as UTF-8; at most
//                   kMaxTextBytes bytes, kMaxProxyTextBytes for the proxy's rows. A password
//                   shows as "***" (empty when none is set), cannot begin with "*" (the
//                   plug-in takes such a value as the mark of its scrambled password) and
//                   cannot hold the byte kSecretScramble
//   picture file,   a path, kept byte for byte as typed, at most kMaxPathBytes bytes
//   folder
//   point           X,Y, each from kMinCoordinate to kMaxCoordinate
//   rectangle       LEFT,TOP,RIGHT,BOTTOM with LEFT <= RIGHT and TOP <= BOTTOM, each a
//                   coordinate as above
//   number          for the hint's icon step and the windows' positions (HintPicDY, X ... Y5),
//                   a coordinate as above; for the town slots (tounid ... tounid5) 0 (no
//                   window) or more
//
// This is the one check of a value for every writer: `veskel config`, the dialog, the
// scripts' "settings" lines and seeding from a defaults file.
//   font            FACE,SIZE,STYLE,CHARSET,#RRGGBB,EFFECT,#RRGGBB as the store writes it;
//                   fields left out take the default font's. SIZE 1 to 1000; STYLE 0 or 100
//                   (bold) plus 16 (italic) and 1 (underline); CHARSET 0 to 255; EFFECT 0
//                   (none), 1 (shadow) or 2 (outline)

#include "base/result/Result.h"
#include "base/store/StoreContract.h"
#include "shell/settings/SettingsModel.h"
#include "shell/store/ValueText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nimbora::shell {

// Numbers, transparency and lists hold a number; texts, picture files and the folder hold
// the bytes of their text (the code page's, as the plug-in reads them).
using SettingValue = std::variant<std::int32_t, std::string, PointValue, RectValue, FontValue>;

inline constexpr std::int32_t kTransparencyMax = 100;
// Longest texts the plug-ins keep: paths, the proxy's address, user name and password,
// other texts (the templates).
using store::kMaxPathBytes;
using store::kMaxProxyTextBytes;
using store::kMaxTextBytes;
// Window coordinates: points, rectangles, the hint's icon step and the windows' positions.
inline constexpr std::int32_t kMinCoordinate = -32768;
inline constexpr std::int32_t kMaxCoordinate = 32767;
// The byte the plug-ins combine with each byte of the password they keep scrambled; a
// password that holds it would scramble to a zero byte and be cut short.
inline constexpr unsigned char kSecretScramble = store::kScrambleByte;
inline constexpr std::int32_t kMaxPointSize = 1000;
// What a password row shows when a password is set.
inline constexpr std::string_view kMaskedSecret = store::kPasswordMark;

// The plug-ins keep their proxy password scrambled: the row's own key holds a text that
// begins with "*" (they write "***") and the key kScrambledSecretKey the password with each
// byte combined by exclusive or with kSecretScramble. The shell writes a password in the
// same form, so that it never stands in clear in the store. The key that holds a row's
// scrambled password, or empty for rows kept as they are.
inline constexpr std::string_view kScrambledSecretKey = store::kScrambledPasswordKey;
std::string_view ScrambledSecretKeyOf(const SettingRow& row);
// Scrambles and unscrambles (the same operation).
std::string ScrambleSecret(std::string_view text);

// The value that the store's text gives the row, read as the store reads it; nothing when
// the text does not fit the row's kind (the plug-in then gets its default).
std::optional<SettingValue> ValueFromStoreText(const SettingRow& row, std::string_view text);
std::string StoreTextOf(const SettingValue& value);

// The value a person typed, checked against the row: a failure naming the key and the form
// expected when it does not fit.
base::Result<SettingValue> ParseTypedValue(const SettingRow& row, std::string_view typed);
// The value as a person reads it, in the form ParseTypedValue takes back (a password masked).
std::string TypedTextOf(const SettingRow& row, const SettingValue& value);

// Checks a value built by other means (the dialog's controls) as ParseTypedValue would.
base::Result<void> CheckValue(const SettingRow& row, const SettingValue& value);

// The form the row's value takes, for messages ("a whole number", "X,Y", ...).
std::string ExpectedForm(const SettingRow& row);

// Code-page bytes of a text a person typed in UTF-8: the shell's code page when every
// character fits, else the UTF-8 itself.
std::string TextFromUtf8(std::string_view utf8);

} // namespace nimbora::shell
