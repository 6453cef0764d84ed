// A provider's request to wait: Retry-After in both its forms, and the pause that follows a
// 429 or 503, bounded, never shortened by a later answer.

#include "feeds/http/ProviderPause.h"

#include <gtest/gtest.h>

namespace nimbora::feeds {
namespace {

constexpr std::int64_t kNow = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT

TEST(ProviderPause, RetryAfterInSecondsOrAsADate) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"120", 120},
        {"0", 0},
        {"Sun, 06 Nov 1994 08:51:37 GMT", 120},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0}, // already past
        {"-5", std::nullopt},
        {"", std::nullopt},
        {"soon", std::nullopt},
        {"12 s", std::nullopt},
        {"Sun, 06 Nov 1994 08:51:37 PST", std::nullopt},
    };
    for (const auto& [value, seconds] : cases) {
        EXPECT_EQ(RetryAfterSeconds(value, kNow), seconds) << value;
    }
}

TEST(ProviderPause, OnlyABusyAnswerPausesAndForBoundedTime) {
    const auto answer = [](long status, std::optional<std::string> retry) -> FetchResult {
        FetchAnswer r;
        r.Status = status;
        r.RetryAfter = std::move(retry);
        return r;
    };
    const struct {
        const char* Name;
        FetchResult Fetched;
        std::int64_t Paused; // seconds
    } cases[] = {
        {"200", answer(200, "120"), 0},
        {"500", answer(500, "120"), 0},
        {"429 with seconds", answer(429, "120"), 120},
        {"503 with a date", answer(503, "Sun, 06 Nov 1994 08:50:37 GMT"), 60},
        {"429 without Retry-After", answer(429, std::nullopt), 60},
        {"429 with junk", answer(429, "later"), 60},
        {"429 for a year", answer(429, "31536000"), 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ProviderPause pause;
        pause.Note(c.Fetched, kNow);
        EXPECT_EQ(pause.Waiting(kNow + c.Paused - 1).empty(), c.Paused == 0);
        EXPECT_TRUE(pause.Waiting(kNow + c.Paused).empty());
    }
    // A later, shorter pause does not end a longer one.
    ProviderPause pause;
    pause.Note(answer(429, "600"), kNow);
    pause.Note(answer(429, "1"), kNow + 10);
    EXPECT_FALSE(pause.Waiting(kNow + 599).empty());
}

} // namespace
} // namespace nimbora::feeds
