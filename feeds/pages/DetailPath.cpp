/*
 * Translates between page addresses and requests, in both directions through the one table kForms,
 * so that reading and writing agree on the prefixes. ParseDetailPath peels off language, suffix
 * and prefix until only the town id is left, and DetailPathOf joins the same pieces again. Units
 * are no part of the path: parsing leaves them at their default, and DetailAddressOf adds them as
 * a query.
 */
#include "feeds/pages/DetailPath.h"

#include <array>

namespace nimbora::feeds {
namespace {

// What stands before and after the town id in each kind's path, after "/LANG".
struct KindForm {
    DetailKind Kind;
    std::string_view Prefix;
};
// No prefix is the beginning of another: the slash in "/towns/" keeps it from matching "/towns5/".
// The order of the entries therefore does not matter, and a new entry should keep it so.
constexpr std::array<KindForm, 5> kForms = {{
    {DetailKind::Compact, "/e"},
    {DetailKind::Town, "/towns/"},
    {DetailKind::FiveDays, "/towns5/"},
    {DetailKind::SevenDays, "/towns7/"},
    {DetailKind::Mobile, "/mtowns/"},
}};
constexpr std::string_view kSuffix = ".htm";
constexpr std::int64_t kLargestTownId = 2147483647; // the plug-in's town ids are int32

std::string_view LanguageCode(PageLanguage language) {
    return language == PageLanguage::Russian ? "ru" : "en";
}

std::optional<std::int64_t> ReadTownId(std::string_view digits) {
    // Ten digits at most keep the sum below far inside 64 bits, so the range can be tested after
    // the loop: "2147483648" gets through here and is refused there. Refusing a leading zero also
    // refuses the id 0.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') {
        return std::nullopt;
    }
    std::int64_t id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        id = id * 10 + (c - '0');
    }
    if (id > kLargestTownId) {
        return std::nullopt;
    }
    return id;
}

} // namespace

std::optional<DetailRequest> ParseDetailPath(std::string_view path) {
    DetailRequest request;
    if (path.starts_with("/en/")) {
        request.Language = PageLanguage::English;
    } else if (path.starts_with("/ru/")) {
        request.Language = PageLanguage::Russian;
    } else {
        return std::nullopt;
    }
    // Removes "/en" or "/ru" but keeps the slash that the prefixes begin with:
    // "/ru/towns5/524901.htm" becomes "/towns5/524901.htm", then "/towns5/524901", and the id is
    // read from "524901".
    path.remove_prefix(3);
    if (!path.ends_with(kSuffix)) {
        return std::nullopt;
    }
    path.remove_suffix(kSuffix.size());
    for (const auto& form : kForms) {
        if (!path.starts_with(form.Prefix)) {
            continue;
        }
        const auto id = ReadTownId(path.substr(form.Prefix.size()));
        // No other prefix can match, so a bad id ends the search.
        if (!id) {
            return std::nullopt;
        }
        request.Kind = form.Kind;
        request.TownId = *id;
        return request;
    }
    return std::nullopt;
}

std::string DetailPathOf(const DetailRequest& request) {
    std::string path = "/";
    path += LanguageCode(request.Language);
    for (const auto& form : kForms) {
        if (form.Kind == request.Kind) {
            path += form.Prefix;
        }
    }
    // The id is written unchecked; one outside 1 to 2147483647 gives a path that ParseDetailPath
    // refuses.
    path += std::to_string(request.TownId);
    path += kSuffix;
    return path;
}

std::string DetailAddressOf(const DetailRequest& request) {
    return DetailPathOf(request) + "?units=" + UnitsQueryText(request.Units);
}

PageLanguage LanguageOfPath(std::string_view path) {
    // The slash or the exact match is needed so that a path such as "/rules" does not count as
    // Russian.
    return path.starts_with("/ru/") || path == "/ru" ? PageLanguage::Russian
                                                     : PageLanguage::English;
}

} // namespace nimbora::feeds
