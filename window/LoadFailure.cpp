/*
 * Turns the result of a feed request into a hint for the user: the result is sorted into a kind of
 * failure, the kind picks a text, and the keys in that text are filled in. The service's error
 * text serves twice, to tell two kinds of 404 apart and, shortened, as the cause shown.
 */
#include "window/LoadFailure.h"

#include "forecast/sparfunc.h"
#include "lang/nimbora_lang.h"

#include <string_view>

namespace nimbora {
namespace {

constexpr std::size_t kMaxCauseBytes = 120;
// The service's own words for these; an old service or a proxy says neither.
constexpr std::string_view kZoneWords = "time zone";
constexpr std::string_view kProviderPrefix = "the forecast provider failed: ";

} // namespace

TLoadFailure ClassifyLoad(const TForecastText& result) {
    // Freshness outranks the status: a fresh result is no failure, whatever Status holds.
    if (result.Fresh) {
        return TLoadFailure::None;
    }
    switch (result.Status) {
    case 0:
        return TLoadFailure::NoService;
    case 404:
        return result.ErrorText.find(kZoneWords) != std::string::npos
                   ? TLoadFailure::ZoneWithoutTown
                   : TLoadFailure::UnknownTown;
    case 502:
    case 504:
        return TLoadFailure::ProviderFailed;
    default:
        return TLoadFailure::Other;
    }
}

std::string ServiceCause(const std::string& errorText) {
    std::string cause;
    for (const char c : errorText) {
        // Only the first line counts, and the limit applies before the prefix is removed: the
        // prefix is 30 bytes long, so at most 90 bytes of a provider's message remain.
        if (c == '\n' || c == '\r' || cause.size() == kMaxCauseBytes) {
            break;
        }
        // Keeps printable ASCII; bytes above 0x7f fail the test whether char is signed or not.
        if (c >= 0x20 && c < 0x7f) {
            cause += c;
        }
    }
    if (cause.starts_with(kProviderPrefix)) {
        cause.erase(0, kProviderPrefix.size());
    }
    return cause;
}

std::string LoadFailureHint(const TForecastText& result, std::int32_t townId,
                            const std::string& address, const std::string& nextTry) {
    std::string hint;
    switch (ClassifyLoad(result)) {
    case TLoadFailure::None:
        return {};
    case TLoadFailure::NoService:
        hint = NoServiceHint;
        break;
    case TLoadFailure::UnknownTown:
        hint = UnknownTownHint;
        break;
    case TLoadFailure::ZoneWithoutTown:
        hint = ZoneWithoutTownHint;
        break;
    case TLoadFailure::ProviderFailed:
        hint = ProviderFailedHint;
        break;
    case TLoadFailure::Other:
        hint = OtherFailureHint;
        break;
    }
    std::string cause = ServiceCause(result.ErrorText);
    // An error text that leaves nothing to show still gives a cause: status 503 with an empty text
    // becomes HTTP 503.
    if (cause.empty()) {
        cause = "HTTP " + std::to_string(result.Status);
    }
    ReplaceAllIn(hint, "%town%", std::to_string(townId));
    ReplaceAllIn(hint, "%status%", std::to_string(result.Status));
    ReplaceAllIn(hint, "%next%", nextTry);
    // Last: words from the settings or the service are never read as keys.
    ReplaceAllIn(hint, "%address%", address);
    ReplaceAllIn(hint, "%cause%", cause);
    return hint;
}

} // namespace nimbora
