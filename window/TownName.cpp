#include "window/TownName.h"

#include "base/text/UrlText.h"

#include <algorithm>
#include <optional>

namespace nimbora {
namespace {

// The page that the XML declaration at the start of the feed names, when it is one of the
// builds' pages.
std::optional<text::CodePage> DeclaredPage(std::string_view feed) {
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
        return text::CodePage::Windows1251;
    }
    // Latin-1 as Windows-1252 reads it, as web browsers do.
    if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1") {
        return text::CodePage::Windows1252;
    }
    return std::nullopt;
}

// Whether the bytes hold at least one byte above ASCII and are valid UTF-8 throughout.
bool IsUtf8Text(std::string_view bytes) {
    bool high = false;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = text::Utf8Sequence(bytes, i, c);
        if (length == 0) {
            return false;
        }
        high = high || c >= 0x80;
        i += length;
    }
    return high;
}

} // namespace

std::string TownForBuild(std::string_view feed, const std::string& town, text::CodePage build) {
    const std::optional<text::CodePage> declared = DeclaredPage(feed);
    if (!declared || *declared == build) {
        return town;
    }
    std::string name;
    try {
        name = text::UrlDecode(town);
    } catch (const text::UrlDecodeError&) {
        return town; // the templates report it as they would have
    }
    if (IsUtf8Text(name)) {
        return town; // the shell shows it already
    }
    const std::optional<std::string> utf8 = text::FromPage(*declared, name);
    if (!utf8) {
        return town; // not the page it claims to be in
    }
    const bool high = std::any_of(name.begin(), name.end(),
                                  [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    if (!high) {
        return town;
    }
    const std::optional<std::string> inBuild = text::ToPage(build, *utf8);
    // Back into the form the feed uses, so the templates decode it as they decode any name.
    return text::UrlEncode(inBuild ? *inBuild : *utf8, text::Blank::Plus);
}

} // namespace nimbora
