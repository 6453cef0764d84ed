/*
 * Turns a request target into a town search and the source's result into JSON. ReadSearchQuery
 * cuts the query into pairs, decodes and checks them; when it fails, AnswerTownSearch answers 400
 * without asking the source. A search by name and a lookup by id both yield a list of towns, so
 * one path below them makes the answer or maps the failure to 502 or 504.
 */
#include "feeds/front/TownSearch.h"

#include "base/text/Hex.h"
#include "feeds/front/AcceptLanguage.h"

#include <algorithm>
#include <charconv>
#include <glib.h>
#include <nlohmann/json.hpp>

namespace nimbora::feeds {
namespace {

// A query value: "+" is a blank, "%HH" a byte; a broken escape gives nothing.
std::optional<std::string> Decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while
            // "%41" has size 3 and gives 4 * 16 + 1 = 65, an "A".
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = text::HexValue(text[i + 1]);
            const int low = text::HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view QueryOf(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {};
    }
    std::string_view query = target.substr(question + 1);
    // A fragment is no part of the query. Without a "#", find gives npos and substr keeps the
    // whole.
    return query.substr(0, query.find('#'));
}

bool HasControls(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, the bytes of a multibyte UTF-8 letter are negative and would pass
        // for controls without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    // Both ends are positions, hence the + 1: "  Rome " has first 2 and last 5, so 4 bytes are
    // kept.
    return std::string(text.substr(first, last - first + 1));
}

HttpResponse Json(int status, const nlohmann::json& body) {
    HttpResponse response;
    response.Status = status;
    response.ContentType = "application/json; charset=utf-8";
    // A provider's bytes that are not UTF-8 must not break the answer.
    response.Body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return response;
}

HttpResponse Error(int status, const std::string& text) {
    return Json(status, nlohmann::json{{"error", text}});
}

} // namespace

// A repeated key takes its last value. Unknown keys are ignored, but their values must still
// decode and keep to the length limit. Keys are compared as sent, without decoding.
base::Result<SearchQuery> ReadSearchQuery(std::string_view target) {
    SearchQuery query;
    std::optional<std::string> name;
    std::string_view rest = QueryOf(target);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the same
        // text and the loop would not end. The value after "=" is guarded alike; a pair without
        // "=" has an empty value.
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const std::string_view raw =
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        // A byte may be sent as three characters, so a name of 200 bytes needs up to 600; the 64
        // more leave room for blanks that are trimmed later. This bounds the decoding work for any
        // key; the exact limit is checked on the trimmed name.
        if (raw.size() > 3 * kMaxSearchName + 64) {
            return base::Fail("the name is longer than " + std::to_string(kMaxSearchName) +
                              " bytes");
        }
        const std::optional<std::string> value = Decoded(raw);
        if (!value) {
            return base::Fail("a broken %-escape in the query");
        }
        if (key == "name") {
            name = *value;
        } else if (key == "count") {
            int count = 0;
            const auto [end, ec] =
                std::from_chars(value->data(), value->data() + value->size(), count);
            // from_chars stops at the first character that does not fit, so "10x" is caught by the
            // end check and an overflow by ec.
            if (ec != std::errc{} || end != value->data() + value->size() || count < 1) {
                return base::Fail("count is no number from 1 to " +
                                  std::to_string(kMaxSearchCount));
            }
            // Too large a count is lowered, not refused: 500 becomes 100, while 0 has failed
            // above.
            query.Count = std::min(count, kMaxSearchCount);
        } else if (key == "id") {
            std::int64_t id = 0;
            const auto [end, ec] =
                std::from_chars(value->data(), value->data() + value->size(), id);
            if (ec != std::errc{} || end != value->data() + value->size() || id < 1 ||
                id > 2147483647) {
                return base::Fail("id is no number from 1 to 2147483647");
            }
            query.Id = id;
        } else if (key == "lang") {
            if (*value == "en") {
                query.Language = FeedLanguage::English;
            } else if (*value == "ru") {
                query.Language = FeedLanguage::Russian;
            } else {
                return base::Fail("lang is en or ru");
            }
        }
    }
    // An id counts only when no name was sent. An empty "name=" is still a name here, so it fails
    // below even beside a valid id.
    if (!name && query.Id > 0) {
        return query;
    }
    if (!name) {
        return base::Fail("no name to search for");
    }
    if (HasControls(*name)) {
        return base::Fail("the name holds control characters");
    }
    // Checked after decoding, since escapes can produce any byte. The source may then rely on
    // UTF-8, as the case folding in SamplesSource does.
    if (!g_utf8_validate(name->data(), static_cast<gssize>(name->size()), nullptr)) {
        return base::Fail("the name is not UTF-8");
    }
    query.Name = Trimmed(*name);
    if (query.Name.empty()) {
        return base::Fail("no name to search for");
    }
    if (query.Name.size() > kMaxSearchName) {
        return base::Fail("the name is longer than " + std::to_string(kMaxSearchName) + " bytes");
    }
    return query;
}

HttpResponse AnswerTownSearch(std::string_view target, FeedLanguage headerLanguage,
                              FeedSource& source) {
    const base::Result<SearchQuery> read = ReadSearchQuery(target);
    if (!read) {
        return Error(400, read.Error());
    }
    const SearchQuery* query = &read.Value();
    const FeedLanguage language = query->Language.value_or(headerLanguage);
    const auto search = [&]() -> ProviderAnswer<std::vector<TownInfo>> {
        // ReadSearchQuery leaves Name empty only when it has read an id, so an empty name means a
        // lookup by id.
        if (!query->Name.empty()) {
            return source.Search(query->Name, language, query->Count);
        }
        ProviderAnswer<TownInfo> town = source.Town(query->Id, language);
        if (town) {
            return std::vector<TownInfo>{std::move(town).Value()};
        }
        // An unknown id is an answer with no towns, status 200; other failures keep their kind for
        // the choice between 504 and 502.
        if (town.Kind() == ProviderStatus::Unknown) {
            return std::vector<TownInfo>{};
        }
        return std::move(town).Failed();
    };
    const ProviderAnswer<std::vector<TownInfo>> found = search();
    if (!found) {
        if (found.Kind() == ProviderStatus::TimedOut) {
            return Error(504, "the town search did not answer in time: " + found.Error());
        }
        return Error(502, "the town search failed: " + found.Error());
    }
    // Made an array at once, because a default json value is null and an empty result would then
    // be sent as null instead of [].
    nlohmann::json towns = nlohmann::json::array();
    for (const TownInfo& town : found.Value()) {
        towns.push_back({{"id", town.Id},
                         {"name", town.Name},
                         {"region", town.Region},
                         {"country", town.Country},
                         {"latitude", town.Latitude},
                         {"longitude", town.Longitude}});
    }
    return Json(200, nlohmann::json{{"towns", towns}});
}

} // namespace nimbora::feeds
