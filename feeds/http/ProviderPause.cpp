/*
 * Reads how long a provider wants to be left alone and holds further calls back until then. Note
 * turns a 429 or 503 into an end time in until_, and a caller asks Waiting before each call and
 * sends nothing while the text is not empty.
 */
#include "feeds/http/ProviderPause.h"

#include "feeds/http/HttpDate.h"

#include <algorithm>
#include <charconv>

namespace nimbora::feeds {
namespace {

constexpr std::int64_t kDefaultPause = 60;
constexpr std::int64_t kLongestPause = 86400;

} // namespace

std::optional<std::int64_t> RetryAfterSeconds(std::string_view value, std::int64_t now) {
    std::int64_t seconds = 0;
    // The number must fill the whole value: "120" gives 120, while "120s" goes on to the date
    // reader.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error == std::errc() && end == value.data() + value.size() && !value.empty()) {
        return seconds >= 0 ? std::optional(seconds) : std::nullopt;
    }
    const std::optional<std::int64_t> at = ReadHttpDate(value);
    if (!at) {
        return std::nullopt;
    }
    // A date already past means no wait, not a negative one.
    return *at > now ? *at - now : 0;
}

std::string ProviderPause::Waiting(std::int64_t now) const {
    const std::int64_t until = until_.load();
    if (now >= until) {
        return {};
    }
    return "the provider asked for no calls for " + std::to_string(until - now) +
           " s more (HTTP 429 or 503)";
}

void ProviderPause::Note(const FetchResult& fetched, std::int64_t now) {
    // A failed fetch or another status leaves a running pause as it is.
    if (!fetched || (fetched.Value().Status != 429 && fetched.Value().Status != 503)) {
        return;
    }
    std::int64_t pause = kDefaultPause;
    if (const std::optional<std::string>& retryAfter = fetched.Value().RetryAfter) {
        pause = RetryAfterSeconds(*retryAfter, now).value_or(kDefaultPause);
    }
    pause = std::min(pause, kLongestPause);
    std::int64_t until = until_.load();
    // The pause only grows, whatever other threads note: a failed exchange reloads until, and the
    // loop ends once the stored time is as late.
    while (now + pause > until && !until_.compare_exchange_weak(until, now + pause)) {
    }
}

} // namespace nimbora::feeds
