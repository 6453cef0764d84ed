// What a standard HTTP cache learns from the service's answers on the provider's forecasts:
// how long a feed and a page hold (what is left of the forecast's freshness), their
// validators, and that a copy which still holds is confirmed with 304 without a new feed.

#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/LoopbackOnly.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

int MaxAge(const HttpAnswer& answer) {
    const std::string control = answer.Header("Cache-Control");
    return control.starts_with("max-age=") ? std::atoi(control.c_str() + 8) : -1;
}

TEST(Caching, GoodAnswersHoldForTheRestOfTheirForecastsFreshness) {
    ClearProxyEnvironment();
    TempFolder folder;
    FakeWeatherProvider fake;
    fake.AddTown(Berlin());
    FeedsService service(FEEDS_PROGRAM, ProviderArguments(fake, folder.File("cache")));
    ASSERT_TRUE(service.Started()) << service.Errors();
    const std::string feed = "http://feed.nimbora.example/xml/2950159_1.xml";

    const HttpAnswer english = service.Get(feed, {"Accept-Language: en"});
    const HttpAnswer russian = service.Get(feed, {"Accept-Language: ru"});
    const HttpAnswer page = service.Get("/en/towns/2950159.htm");
    for (const HttpAnswer* answer : {&english, &russian, &page}) {
        ASSERT_EQ(answer->Status, 200) << answer->Head;
        // Fetched just now and kept 30 minutes.
        EXPECT_GT(MaxAge(*answer), 1700) << answer->Head;
        EXPECT_LE(MaxAge(*answer), 1800) << answer->Head;
        EXPECT_EQ(answer->Header("Vary"), "Accept-Language");
        EXPECT_FALSE(answer->Header("Last-Modified").empty());
    }
    EXPECT_NE(english.Header("ETag"), russian.Header("ETag")); // each build's bytes

    const HttpAnswer again =
        service.Get(feed, {"Accept-Language: en", "If-None-Match: " + english.Header("ETag")});
    EXPECT_EQ(again.Status, 304);
    EXPECT_TRUE(again.Body.empty());
    EXPECT_EQ(again.Header("ETag"), english.Header("ETag"));
    EXPECT_GT(MaxAge(again), 1700);
    // The other build's copy does not hold for this one.
    EXPECT_EQ(service.Get(feed, {"Accept-Language: ru", "If-None-Match: " + english.Header("ETag")})
                  .Status,
              200);
    EXPECT_EQ(fake.ForecastRequests(), 1);

    // Failures are never kept.
    fake.FailForecasts(FakeWeatherProvider::Failure::ServerError);
    fake.AddTown(Moscow());
    const HttpAnswer failed =
        service.Get("http://feed.nimbora.example/xml/" + std::to_string(Moscow().Id) + "_1.xml");
    EXPECT_EQ(failed.Status, 502);
    EXPECT_EQ(failed.Header("Cache-Control"), "no-store");
}

} // namespace
} // namespace nimbora::test
