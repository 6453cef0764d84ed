/*
 * Converts setting values between the text a person types, the SettingValue variant and the
 * store's text, and judges them by the row's kind. ParseTypedValue reads typed text and CheckValue
 * takes a finished value; both ask Fault for a verdict and Refusal for the message, which quotes
 * ExpectedForm. TypedTextOf goes the other way and parses its own output to see that it can be
 * typed back. The functions keep no state, but a new kind or bound must be brought into the
 * readers, Fault and ExpectedForm together.
 */
#include "shell/settings/SettingValue.h"

#include "base/text/Blanks.h"
#include "shell/settings/TerminalText.h"
#include "shell/veskelex/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <glib.h>

namespace nimbora::shell {
namespace {

// These kinds share the 32-bit alternative of the variant; for skList the number is the index of
// the choice.
bool IsNumberKind(std::int32_t kind) {
    return kind == skNumber || kind == skTransparency || kind == skList;
}

bool IsTextKind(std::int32_t kind) {
    return kind == skText || kind == skPictureFile || kind == skFolder;
}

// Longest text a plug-in takes for the row, its terminating zero not counted: the Nimbora
// plug-ins read paths into 261-byte buffers, templates into 201 and the proxy's address,
// user name and password into 101; a longer value would be cut short without a word.
std::size_t MaxTextBytes(const SettingRow& row) {
    // The kind is tested before the key, so a path row keeps the path bound even if its key begins
    // with "Proxy".
    if (row.Kind == skPictureFile || row.Kind == skFolder) {
        return kMaxPathBytes;
    }
    if (row.Secret || row.Key.starts_with("Proxy")) {
        return kMaxProxyTextBytes;
    }
    return kMaxTextBytes;
}

// Numbers that a plug-in takes as window coordinates (the extended hint's step between its
// icons, the windows' positions) are held to the coordinates' range.
// The town slots: 0 is an empty slot, and town ids count from 1.
bool IsTownNumber(const SettingRow& row) {
    // The match is exact, with case. These rows have the kind skNumber like others, so the key
    // alone marks them.
    static constexpr std::string_view kKeys[] = {"tounid", "tounid2", "tounid3", "tounid4",
                                                 "tounid5"};
    return std::find(std::begin(kKeys), std::end(kKeys), row.Key) != std::end(kKeys);
}

// Number rows that are neither listed here nor town slots take the whole 32-bit range.
bool IsCoordinateNumber(const SettingRow& row) {
    static constexpr std::string_view kKeys[] = {"HintPicDY", "X",  "Y",  "X2", "Y2", "X3",
                                                 "Y3",        "X4", "Y4", "X5", "Y5"};
    for (const std::string_view key : kKeys) {
        if (row.Key == key) {
            return true;
        }
    }
    return false;
}

bool IsCoordinate(std::int32_t n) {
    return n >= kMinCoordinate && n <= kMaxCoordinate;
}

std::string CoordinateRange() {
    return "coordinates from " + std::to_string(kMinCoordinate) + " to " +
           std::to_string(kMaxCoordinate);
}

bool IsValidStyle(std::int32_t style) {
    // For example, 117 splits into weight 1 and flags 17 and passes; 216 gives weight 2 and is
    // refused.
    const std::int32_t weight = style / 100;
    const std::int32_t flags = style % 100;
    return style >= 0 && (weight == 0 || weight == 1) &&
           (flags == 0 || flags == 1 || flags == 16 || flags == 17);
}

// What is wrong with a value of the row's kind, or "" when nothing is.
std::string Fault(const SettingRow& row, const SettingValue& value) {
    // get_if yields null when the variant holds another type, so a mismatched value becomes a
    // fault and not an exception.
    switch (row.Kind) {
    case skNumber: {
        const auto* n = std::get_if<std::int32_t>(&value);
        if (!n) {
            return "not a number";
        }
        if (IsTownNumber(row) && *n < 0) {
            return "no town has a negative id";
        }
        return !IsCoordinateNumber(row) || IsCoordinate(*n) ? "" : "not in range";
    }
    case skTransparency: {
        const auto* n = std::get_if<std::int32_t>(&value);
        return n && *n >= 0 && *n <= kTransparencyMax ? "" : "not in range";
    }
    case skList: {
        const auto* n = std::get_if<std::int32_t>(&value);
        // The sign is tested before the cast to an unsigned type. A row without choices refuses
        // every index.
        return n && *n >= 0 && static_cast<std::size_t>(*n) < row.Choices.size() ? ""
                                                                                 : "not a choice";
    }
    case skText:
    case skPictureFile:
    case skFolder: {
        const auto* text = std::get_if<std::string>(&value);
        // Secrets are searched first so that the message can name the byte and its place, counted
        // from 1, without showing the password. The view needs its explicit length of 2 because
        // its first byte is a zero.
        if (text && row.Secret) {
            // A zero byte ends the store's texts; the scrambling byte becomes one.
            if (const std::size_t at = text->find_first_of(std::string_view("\0\x1F", 2));
                at != std::string::npos) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>((*text)[at]));
                return std::string("it holds the byte ") + hex + " (byte " +
                       std::to_string(at + 1) + "), which the store cannot keep in a password";
            }
        }
        if (!text || text->find('\0') != std::string::npos) {
            return "not a text";
        }
        if (text->size() > MaxTextBytes(row)) {
            return "longer than the " + std::to_string(MaxTextBytes(row)) +
                   " bytes the plug-in keeps";
        }
        // An empty password passes; only a leading "*" is refused.
        if (row.Secret && !text->empty() && (*text)[0] == '*') {
            return "a new password cannot begin with \"*\"";
        }
        return "";
    }
    case skPoint: {
        const auto* p = std::get_if<PointValue>(&value);
        if (!p) {
            return "not a point";
        }
        return IsCoordinate(p->X) && IsCoordinate(p->Y) ? "" : CoordinateRange();
    }
    case skRectangle: {
        const auto* r = std::get_if<RectValue>(&value);
        // Equal edges pass, so a rectangle may have no width or height.
        if (!r || r->Left > r->Right || r->Top > r->Bottom) {
            return "not a rectangle";
        }
        return IsCoordinate(r->Left) && IsCoordinate(r->Top) && IsCoordinate(r->Right) &&
                       IsCoordinate(r->Bottom)
                   ? ""
                   : CoordinateRange();
    }
    case skFont: {
        // The face may hold no comma because the comma separates the fields in a font's text form.
        const auto* f = std::get_if<FontValue>(&value);
        if (!f) {
            return "not a font";
        }
        // A zero byte ends the face where the plug-in reads it.
        if (f->Face.empty() || f->Face.size() > kMaxFaceLength ||
            f->Face.find_first_of(std::string_view(",\0", 2)) != std::string::npos) {
            return "the face needs 1 to " + std::to_string(kMaxFaceLength) +
                   " bytes, no comma, no zero byte";
        }
        if (f->PointSize < 1 || f->PointSize > kMaxPointSize) {
            return "the size is out of range";
        }
        if (!IsValidStyle(f->Style)) {
            return "the style is none of 0, 1, 16, 17, 100, 101, 116, 117";
        }
        if (f->CharSet < 0 || f->CharSet > 255) {
            return "the charset is out of range";
        }
        if (f->Effect < teNone || f->Effect > teOutline || f->Color > 0xFFFFFF ||
            f->EffectColor > 0xFFFFFF) {
            return "the effect is none of 0, 1, 2";
        }
        return "";
    }
    default:
        return "this row holds no value";
    }
}

std::string Refusal(const SettingRow& row, std::string_view typed, const std::string& fault) {
    // A secret's text is never repeated in a message; "the value" stands in its place.
    std::string message = row.Key + ": " + (row.Secret ? std::string("the value") : Quoted(typed));
    message += " is not " + ExpectedForm(row);
    // A fault that begins with "not " would only repeat the sentence before it, so it is left out.
    // Others add a reason: a style of 200 gets "(the style is none of 0, 1, ...)".
    if (!fault.empty() && fault.find("not ") != 0) {
        message += " (" + fault + ")";
    }
    return message;
}

} // namespace

// Gives a key only for a row that is secret and also has the store's password key; for others the
// view is empty, which callers must test for.
std::string_view ScrambledSecretKeyOf(const SettingRow& row) {
    return row.Secret && row.Key == store::kPasswordKey ? kScrambledSecretKey : std::string_view();
}

std::string ScrambleSecret(std::string_view text) {
    return store::ScramblePassword(text);
}

std::string TextFromUtf8(std::string_view utf8) {
    // If the text cannot be encoded to the code page, its UTF-8 bytes are kept whole, so nothing
    // typed is lost.
    if (std::optional<std::string> bytes = EncodeToCodePage(utf8, kShellCodePage)) {
        return *bytes;
    }
    return std::string(utf8);
}

// Checks the form only. A number out of range or a list index without a choice still comes back as
// a value; Fault or CheckValue must judge it. Text kinds have no failing case here.
std::optional<SettingValue> ValueFromStoreText(const SettingRow& row, std::string_view text) {
    if (IsNumberKind(row.Kind)) {
        if (const std::optional<std::int32_t> n = ParseInt(text)) {
            return *n;
        }
        return std::nullopt;
    }
    if (IsTextKind(row.Kind)) {
        return DecodeText(text);
    }
    switch (row.Kind) {
    case skPoint:
        if (const auto p = ParsePoint(text)) {
            return *p;
        }
        return std::nullopt;
    case skRectangle:
        if (const auto r = ParseRect(text)) {
            return *r;
        }
        return std::nullopt;
    case skFont:
        if (const auto f = ParseFont(text)) {
            return *f;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::string StoreTextOf(const SettingValue& value) {
    // Chosen by the type held, not by the row's kind. A type added to the variant will not compile
    // until it has an overload here.
    struct Visitor {
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(const std::string& text) const { return EncodeText(text); }
        std::string operator()(const PointValue& p) const { return FormatPoint(p); }
        std::string operator()(const RectValue& r) const { return FormatRect(r); }
        std::string operator()(const FontValue& f) const { return FormatFont(f); }
    };
    return std::visit(Visitor{}, value);
}

base::Result<SettingValue> ParseTypedValue(const SettingRow& row, std::string_view typed) {
    std::optional<SettingValue> value;
    std::string fault;
    if (!row.HoldsValue) {
        return base::Fail(row.Key + ": this row holds no value");
    }
    // Labels come before indexes: with the choices "2" and "5", typing "2" gives index 0. Text
    // that matches no label exactly falls through and is read as a number.
    if (row.Kind == skList) {
        for (std::size_t i = 0; i < row.Choices.size() && !value; ++i) {
            if (row.Choices[i] == typed) {
                value = static_cast<std::int32_t>(i);
            }
        }
    }
    if (!value && row.Kind == skText) {
        // Escapes are decoded first, so they can produce bytes that are not UTF-8. Such bytes are
        // kept as they are; valid UTF-8 goes to the code page.
        const std::string bytes = DecodeText(typed);
        value =
            g_utf8_validate_len(bytes.data(), bytes.size(), nullptr) ? TextFromUtf8(bytes) : bytes;
    } else if (!value && row.Kind == skFont) {
        // ParseFont supplies the size, style, colours and the other fields; only the face is then
        // read again from the typed text.
        value = ParseFont(typed);
        if (value) {
            // The face is taken as a text row takes its text, so that what `veskel config`
            // prints is taken back; it is checked before the store's reading would shorten it.
            const std::string_view face = text::TrimBlanks(typed.substr(0, typed.find(',')));
            const std::string bytes = DecodeText(face);
            FontValue& font = std::get<FontValue>(*value);
            // An empty result leaves the face as ParseFont read it.
            if (!bytes.empty()) {
                font.Face = g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)
                                ? TextFromUtf8(bytes)
                                : bytes;
            }
            // The length is measured after the conversion, in the bytes that would be stored.
            // Dropping the value with the fault set skips the general check, so this more exact
            // reason reaches the message.
            if (font.Face.size() > kMaxFaceLength) {
                fault = "the face is too long";
                value.reset();
            }
        }
    } else if (!value) {
        // The remaining kinds use the store's reading. Paths come this way too, so their escapes
        // are decoded but they are not converted to the code page.
        value = ValueFromStoreText(row, typed);
    }
    if (value && fault.empty()) {
        fault = Fault(row, *value);
    }
    // Text that could not be parsed arrives with an empty fault, and the message then names only
    // the expected form.
    if (!value || !fault.empty()) {
        return base::Fail(Refusal(row, typed, fault));
    }
    return std::move(*value);
}

namespace {

// A text or a face in characters, as the shell shows the code page's bytes.
std::string InCharacters(const SettingValue& value) {
    // Meant for showing, not for the store: texts and faces go through ShellText, while the other
    // types look the same in both forms.
    if (const auto* text = std::get_if<std::string>(&value)) {
        return EncodeText(ShellText(*text));
    }
    if (const auto* font = std::get_if<FontValue>(&value)) {
        FontValue shown = *font;
        shown.Face = ShellText(font->Face);
        return FormatFont(shown);
    }
    return StoreTextOf(value);
}

} // namespace

std::string TypedTextOf(const SettingRow& row, const SettingValue& value) {
    // Must come before any conversion, so that a password never reaches the output. An empty one
    // shows as empty, which tells an unset password from a set one.
    if (const auto* text = std::get_if<std::string>(&value); text && row.Secret) {
        return text->empty() ? "" : std::string(kMaskedSecret);
    }
    // In characters when that form is taken back as the same value; else byte for byte, in
    // escapes: a byte the code page has no character for shows as a stand-in that would come
    // back as another text, and a face in UTF-8 may not fit its bound.
    const std::string shown = InCharacters(value);
    const base::Result<SettingValue> back = ParseTypedValue(row, shown);
    // The printed forms are compared, not the values: the text is parsed, printed again and must
    // come out unchanged. A value that Fault refuses also fails here and takes the byte-for-byte
    // form below.
    if (back && InCharacters(back.Value()) == shown) {
        return shown;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return EncodeText(*text);
    }
    if (const auto* font = std::get_if<FontValue>(&value)) {
        return FormatFont(*font);
    }
    // Numbers, points and rectangles have one form only, so it is returned even if the parse
    // refused it; CheckValue needs it to quote a bad value.
    return shown;
}

base::Result<void> CheckValue(const SettingRow& row, const SettingValue& value) {
    if (!row.HoldsValue) {
        return base::Fail(row.Key + ": this row holds no value");
    }
    const std::string fault = Fault(row, value);
    if (!fault.empty()) {
        // A secret passes an empty text, so not even its mask is worked out for the message.
        return base::Fail(Refusal(row, row.Secret ? "" : TypedTextOf(row, value), fault));
    }
    return {};
}

std::string ExpectedForm(const SettingRow& row) {
    // Each phrase completes "KEY: VALUE is not ..." in Refusal, so it begins with an article and
    // has no full stop. The bounds come from the same constants that Fault tests.
    switch (row.Kind) {
    case skNumber:
        if (IsTownNumber(row)) {
            return "a town id from 0 (no window) to " + std::to_string(INT32_MAX);
        }
        return IsCoordinateNumber(row) ? "a whole number from " + std::to_string(kMinCoordinate) +
                                             " to " + std::to_string(kMaxCoordinate)
                                       : "a whole number";
    case skTransparency:
        return "a whole number from 0 to " + std::to_string(kTransparencyMax);
    case skList: {
        // Labels are listed with their indexes because ParseTypedValue takes either.
        std::string form = "a choice from 0 to " + std::to_string(row.Choices.size() - 1) + " (";
        for (std::size_t i = 0; i < row.Choices.size(); ++i) {
            form += (i ? ", " : "") + std::to_string(i) + " " + Quoted(row.Choices[i]);
        }
        return form + ")";
    }
    case skText:
        // The bound comes from MaxTextBytes, as it differs between secret, proxy and other text
        // rows; the path kinds below have one fixed bound.
        return row.Secret ? "a password of at most " + std::to_string(MaxTextBytes(row)) +
                                " bytes that does not begin with \"*\""
                          : "a text of at most " + std::to_string(MaxTextBytes(row)) + " bytes";
    case skPictureFile:
        return "a picture file's path of at most " + std::to_string(kMaxPathBytes) + " bytes";
    case skFolder:
        return "a folder's path of at most " + std::to_string(kMaxPathBytes) + " bytes";
    case skPoint:
        return "a point X,Y";
    case skRectangle:
        return "a rectangle LEFT,TOP,RIGHT,BOTTOM with LEFT <= RIGHT and TOP <= BOTTOM";
    case skFont:
        // STYLE is a sum: 117 is 100 plus 16 plus 1, and 16 alone is valid too.
        return "a font FACE,SIZE,STYLE,CHARSET,#RRGGBB,EFFECT,#RRGGBB (SIZE 1 to " +
               std::to_string(kMaxPointSize) +
               ", STYLE 0 or 100 plus 16 and 1, CHARSET 0 to 255, EFFECT 0, 1 or 2)";
    default:
        return "a value";
    }
}

} // namespace nimbora::shell
