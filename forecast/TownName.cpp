/*
 * Turns a forecast's URL-encoded Town into the text shown for it. DeclaredCodePage reads the page
 * from the feed's XML declaration, and DecodeTown takes such a page, undoes the escapes first and
 * lets ForBuild change the code page afterwards. That order matters because the declared page
 * describes the decoded bytes, not the escapes.
 */
#include "forecast/TownName.h"

#include "base/text/UrlText.h"

#include <algorithm>

namespace nimbora {
namespace {

// Whether the bytes hold at least one byte above ASCII and are valid UTF-8 throughout.
bool IsUtf8Text(std::string_view bytes) {
    // Plain ASCII is valid UTF-8 too, so the second test is what restricts the answer to names
    // with high bytes.
    return text::IsUtf8(bytes) && std::any_of(bytes.begin(), bytes.end(), [](char ch) {
               return static_cast<unsigned char>(ch) >= 0x80;
           });
}

// The decoded name as the build shows it.
std::string ForBuild(std::string name, std::optional<text::CodePage> declared,
                     text::CodePage build) {
    if (!declared || *declared == build || IsUtf8Text(name)) {
        return name; // the shell shows it right already
    }
    const std::optional<std::string> utf8 = text::FromPage(*declared, name);
    if (!utf8 || *utf8 == name) {
        return name; // not the page it claims to be in, or plain ASCII
    }
    std::optional<std::string> inBuild = text::ToPage(build, *utf8);
    // Cyrillic letters from windows-1251 have no place in Windows-1252, so for that pair ToPage
    // gives nothing and the UTF-8 form is returned.
    return inBuild ? std::move(*inBuild) : *utf8;
}

} // namespace

std::optional<text::CodePage> DeclaredCodePage(std::string_view feed) {
    if (!feed.starts_with("<?xml")) {
        return std::nullopt;
    }
    const std::size_t close = feed.find("?>");
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view declaration = feed.substr(0, close);
    const std::size_t key = declaration.find("encoding=");
    // "encoding=" is 9 characters long, so the quote is expected at key + 9; the bound keeps that
    // read inside a declaration that ends right after the equals sign.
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
    if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1") {
        return text::CodePage::Windows1252;
    }
    return std::nullopt;
}

void DecodeTown(TForecasts& forecasts, std::optional<text::CodePage> declared,
                text::CodePage build) {
    // Both fields are cleared first, so a reused record keeps neither an old name beside a new
    // error nor the reverse.
    forecasts.ShownTown.clear();
    forecasts.TownError.clear();
    try {
        forecasts.ShownTown = ForBuild(text::UrlDecode(forecasts.Town), declared, build);
    } catch (const text::UrlDecodeError& error) {
        forecasts.TownError = error.what();
    }
}

} // namespace nimbora
