#include "window/TownName.h"

#include "forecast/UrlDecode.h"

#include <optional>

namespace nimbora {
namespace {

// The page that the XML declaration at the start of the feed names, when it is one of the
// builds' pages.
std::optional<ansi::CodePage> DeclaredPage(std::string_view feed) {
    if (!feed.starts_with("<?xml")) {
        return std::nullopt;
    }
    const std::size_t close = feed.find("?>");
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view declaration = feed.substr(0, close);
    const std::size_t key = declaration.find("encoding=");
    if (key == std::string_view::npos || key + 9 >= declaration.size()) {
        return std::nullopt;
    }
    const char quote = declaration[key + 9];
    if (quote != '"' && quote != '\'') {
        return std::nullopt;
    }
    const std::size_t start = key + 10;
    const std::size_t end = declaration.find(quote, start);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string name(declaration.substr(start, end - start));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (name == "windows-1251" || name == "cp1251") {
        return ansi::CodePage::Windows1251;
    }
    // Latin-1 as Windows-1252 reads it, as web browsers do.
    if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1") {
        return ansi::CodePage::Windows1252;
    }
    return std::nullopt;
}

// Whether the bytes hold at least one byte above ASCII and are valid UTF-8 throughout.
bool IsUtf8Text(std::string_view bytes) {
    bool high = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        high = true;
        std::size_t more = 0;
        char32_t c = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            c = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            c = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            if (i + k >= bytes.size()) {
                return false;
            }
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return high;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Back into the form the feed uses, so the templates decode it as they decode any name.
std::string UrlEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80 || b < 0x20 || ch == '%' || ch == '+') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else if (ch == ' ') {
            out += '+';
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

std::string TownForBuild(std::string_view feed, const std::string& town, ansi::CodePage build) {
    const std::optional<ansi::CodePage> declared = DeclaredPage(feed);
    if (!declared || *declared == build) {
        return town;
    }
    std::string name;
    try {
        name = UrlDecode(town);
    } catch (const UrlDecodeError&) {
        return town; // the templates report it as they would have
    }
    if (IsUtf8Text(name)) {
        return town; // the shell shows it already
    }
    std::u32string characters;
    bool high = false;
    for (const char ch : name) {
        const unsigned char b = static_cast<unsigned char>(ch);
        const char32_t c = ansi::CodePoint(*declared, b);
        if (c == 0 && b != 0) {
            return town; // not the page it claims to be in
        }
        high = high || b >= 0x80;
        characters += c;
    }
    if (!high) {
        return town;
    }
    std::string inBuild;
    for (const char32_t c : characters) {
        const int b = ansi::PageByte(build, c);
        if (b < 0) {
            std::string utf8;
            for (const char32_t each : characters) {
                AppendUtf8(utf8, each);
            }
            return UrlEncode(utf8);
        }
        inBuild += static_cast<char>(static_cast<unsigned char>(b));
    }
    return UrlEncode(inBuild);
}

} // namespace nimbora
