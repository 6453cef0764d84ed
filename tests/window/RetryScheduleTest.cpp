// When a failed load is tried again, and what a failed load's hint says of its cause.

#include "window/RetrySchedule.h"
#include "window/LoadFailure.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

constexpr std::uint32_t kMinute = 60000;

TEST(RetrySchedule, WaitsGrowToHalfAnHourAndASuccessEndsThem) {
    for (const std::uint32_t start : {0u, 0xFFFFFFFFu - 90000u}) { // the tick count wraps
        SCOPED_TRACE(start);
        TRetrySchedule retry;
        EXPECT_FALSE(retry.Due(start));
        std::uint32_t now = start;
        for (const std::uint32_t minutes : {1u, 2u, 5u, 10u, 20u, 30u, 30u, 30u}) {
            retry.Failed(now);
            const std::uint32_t wait = minutes * kMinute;
            EXPECT_EQ(retry.WaitLeft(now), wait);
            // The 59 s timer comes at most 59 s late; half a minute early counts as on time.
            EXPECT_FALSE(retry.Due(now + wait - 31000)) << minutes;
            EXPECT_TRUE(retry.Due(now + wait - 30000)) << minutes;
            now += wait;
        }
        retry.Succeeded();
        EXPECT_FALSE(retry.Due(now + 60 * kMinute));
        EXPECT_EQ(retry.WaitLeft(now), std::nullopt);
        retry.Failed(now); // a new failure starts from a minute again
        EXPECT_EQ(retry.WaitLeft(now), kMinute);
    }
}

TForecastText Answer(long status, std::string text, bool fresh = false) {
    TForecastText result;
    result.Status = status;
    result.ErrorText = std::move(text);
    result.Fresh = fresh;
    return result;
}

TEST(LoadFailure, TheServicesAnswerNamesTheCause) {
    struct Case {
        TForecastText Result;
        TLoadFailure Expected;
    };
    const Case cases[] = {
        {Answer(200, "", true), TLoadFailure::None},
        {Answer(0, ""), TLoadFailure::NoService},
        {Answer(404, "no such town: no town 7\n"), TLoadFailure::UnknownTown},
        {Answer(404, "no such feed\n"), TLoadFailure::UnknownTown},
        {Answer(404, "no such town: no town for this time zone\n"), TLoadFailure::ZoneWithoutTown},
        {Answer(502, "the forecast provider failed: HTTP 500\n"), TLoadFailure::ProviderFailed},
        {Answer(504, "the forecast provider did not answer in time: x\n"),
         TLoadFailure::ProviderFailed},
        {Answer(407, "<html>proxy</html>"), TLoadFailure::Other},
        {Answer(200, "<html>not a feed</html>"), TLoadFailure::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Result.Status) + " " + c.Result.ErrorText);
        EXPECT_EQ(ClassifyLoad(c.Result), c.Expected);
        EXPECT_EQ(LoadFailureHint(c.Result, 7, "127.0.0.1:9", "10:01").empty(),
                  c.Expected == TLoadFailure::None);
    }
}

TEST(LoadFailure, TheCauseIsOneLineOfPrintableTextAndNeverAKey) {
    EXPECT_EQ(ServiceCause("the forecast provider failed: cut off\nmore"), "cut off");
    EXPECT_EQ(ServiceCause("a\x1b[2Jb\x07\x9b c\r\n"), "a[2Jb c");
    EXPECT_EQ(ServiceCause(std::string(1000, 'x')).size(), 120u);
    // The service's words are put in last: a key among them stays as it is.
    const std::string hint = LoadFailureHint(
        Answer(502, "the forecast provider failed: %next% %town%\n"), 7, "127.0.0.1:9", "10:01");
    EXPECT_NE(hint.find("%next% %town%"), std::string::npos) << hint;
    // No text at all: the status says what came.
    EXPECT_NE(LoadFailureHint(Answer(502, ""), 7, "a", "b").find("HTTP 502"), std::string::npos);
}

} // namespace
} // namespace nimbora
