// The service's town search as the settings dialog and find ask it: JSON candidates best
// first in the request's language, and a clear answer in bounded time for bad input and for a
// geocoding that fails, sends junk or does not answer.

#include "tests/feeds/service/ProgramRun.h"
#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/ScopedEnv.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace nimbora::test {
namespace {

class TownSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProxyEnvironment();
        FakeTown other = Berlin();
        other.Id = 5083330;
        other.Names = {{"en", "Berlin"}};
        other.Region = "New Hampshire";
        other.Country = "United States";
        fake_.AddTown(Berlin());
        fake_.AddTown(other);
        fake_.AddTown(Moscow());
        service_ =
            std::make_unique<FeedsService>(FEEDS_PROGRAM, ProviderArguments(fake_, cache_.Path()));
        ASSERT_TRUE(service_->Started()) << service_->Errors();
    }
    FakeWeatherProvider fake_;
    TempFolder cache_;
    std::unique_ptr<FeedsService> service_;
};

TEST_F(TownSearch, AnswersCandidatesBestFirstInTheRequestsLanguage) {
    const HttpAnswer en = service_->Get("/search?name=Berl");
    ASSERT_EQ(en.Status, 200) << en.Body;
    EXPECT_NE(en.Header("content-type").find("application/json"), std::string::npos);
    const nlohmann::json towns = nlohmann::json::parse(en.Body)["towns"];
    ASSERT_EQ(towns.size(), 2u) << en.Body;
    EXPECT_EQ(towns[0]["id"], 2950159);
    EXPECT_EQ(towns[0]["name"], "Berlin");
    EXPECT_EQ(towns[0]["region"], "Land Berlin");
    EXPECT_EQ(towns[0]["country"], "Germany");
    EXPECT_NEAR(towns[0]["latitude"].get<double>(), 52.52437, 1e-4);
    EXPECT_EQ(towns[1]["region"], "New Hampshire");

    // The plug-in's Russian build says its language in the header; a query may name one. A
    // proxy-style request line names another host: the search is no feed, so it is refused
    // like a page that a rebound name asks for.
    EXPECT_EQ(service_->Get("http://any.host/search?name=%D0%9C%D0%BE%D1%81&lang=ru").Status, 421);
    for (const auto& [target, headers] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"/search?name=%D0%9C%D0%BE%D1%81", {"Accept-Language: ru"}},
             {"/search?name=%D0%9C%D0%BE%D1%81&lang=ru", {}}}) {
        const HttpAnswer ru = service_->Get(target, headers);
        ASSERT_EQ(ru.Status, 200) << ru.Body;
        EXPECT_EQ(nlohmann::json::parse(ru.Body)["towns"][0]["name"], "Москва") << target;
    }
    EXPECT_NE(fake_.Targets().back().find("language=ru"), std::string::npos)
        << fake_.Targets().back();

    // One town by its id, to name the towns a dialog shows; an unknown id has none.
    const HttpAnswer one = service_->Get("/search?id=524901", {"Accept-Language: ru"});
    ASSERT_EQ(one.Status, 200) << one.Body;
    EXPECT_EQ(nlohmann::json::parse(one.Body)["towns"][0]["name"], "Москва") << one.Body;
    const HttpAnswer unknown = service_->Get("/search?id=77");
    ASSERT_EQ(unknown.Status, 200) << unknown.Body;
    EXPECT_TRUE(nlohmann::json::parse(unknown.Body)["towns"].empty()) << unknown.Body;

    const HttpAnswer none = service_->Get("/search?name=Atlantis");
    EXPECT_EQ(none.Status, 200);
    EXPECT_TRUE(nlohmann::json::parse(none.Body)["towns"].empty()) << none.Body;
}

TEST_F(TownSearch, BadInputIsRefusedWithoutAskingTheGeocoding) {
    const int before = fake_.GeocodingRequests();
    for (const std::string& target :
         {std::string("/search"), std::string("/search?name="), std::string("/search?name=%00"),
          std::string("/search?name=Ber%0Alin"), std::string("/search?name=%1B%5B2J"),
          "/search?name=" + std::string(5000, 'x')}) {
        const HttpAnswer answer = service_->Get(target);
        EXPECT_EQ(answer.Status, 400) << target.substr(0, 40);
        EXPECT_TRUE(nlohmann::json::parse(answer.Body).contains("error")) << answer.Body;
    }
    EXPECT_EQ(fake_.GeocodingRequests(), before);
}

TEST_F(TownSearch, AFailingSlowOrSilentGeocodingGetsAnErrorWithinAboutASecond) {
    struct Case {
        FakeWeatherProvider::Failure Failure;
        int Status;
    } const cases[] = {
        {FakeWeatherProvider::Failure::ServerError, 502},
        {FakeWeatherProvider::Failure::Malformed, 502},
        {FakeWeatherProvider::Failure::Truncated, 502},
        {FakeWeatherProvider::Failure::Silent, 504},
        {FakeWeatherProvider::Failure::Slow, 504},
    };
    fake_.SetDelay(std::chrono::seconds(5));
    for (const Case& c : cases) {
        fake_.FailGeocoding(c.Failure);
        const auto start = std::chrono::steady_clock::now();
        const HttpAnswer answer = service_->Get("/search?name=Berlin");
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(answer.Status, c.Status) << static_cast<int>(c.Failure) << answer.Body;
        EXPECT_TRUE(nlohmann::json::parse(answer.Body).contains("error")) << answer.Body;
        EXPECT_LT(took, std::chrono::seconds(3)) << static_cast<int>(c.Failure);
    }
}

TEST_F(TownSearch, FindAsksTheServiceAndFallsBackWhenNoneAnswers) {
    const std::string address = "127.0.0.1:" + std::to_string(service_->Port());
    const int before = fake_.GeocodingRequests();
    const ProgramResult found = RunProgram({FEEDS_PROGRAM, "find", "berl", "--service", address});
    EXPECT_EQ(found.Status, 0) << found.Err;
    EXPECT_EQ(found.Out, "2950159\tBerlin\tLand Berlin\tGermany\t52.5244,13.4105\n"
                         "5083330\tBerlin\tNew Hampshire\tUnited States\t52.5244,13.4105\n");
    EXPECT_EQ(fake_.GeocodingRequests(), before + 1);

    fake_.FailGeocoding(FakeWeatherProvider::Failure::ServerError);
    const ProgramResult failed = RunProgram({FEEDS_PROGRAM, "find", "berl", "--service", address});
    EXPECT_EQ(failed.Status, 3);
    EXPECT_NE(failed.Err.find("the town search failed"), std::string::npos) << failed.Err;

    // Nothing listens on the port of a service that has ended: it says so and asks the
    // geocoding itself, here through a proxy on loopback where nothing listens, so that no
    // request leaves this machine and the direct ask fails.
    service_->Stop();
    const ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
    const ProgramResult alone = RunProgram({FEEDS_PROGRAM, "find", "berl", "--service", address});
    EXPECT_NE(alone.Err.find("no feed service answers at " + address), std::string::npos)
        << alone.Err;
    EXPECT_EQ(alone.Status, 3);
    EXPECT_EQ(RunProgram({FEEDS_PROGRAM, "find", "x", "--service", "10.0.0.1:80"}).Status, 2);
}

// The demo's source has no network: its search finds the sample towns of the asking build.
TEST(TownSearchOfSamples, FindsTheSampleTownsOfTheBuild) {
    FeedsService service(FEEDS_PROGRAM,
                         {"serve", "--listen", "127.0.0.1:0", "--source", "samples"});
    ASSERT_TRUE(service.Started()) << service.Errors();
    const nlohmann::json en = nlohmann::json::parse(service.Get("/search?name=troms").Body);
    ASSERT_EQ(en["towns"].size(), 1u) << en;
    EXPECT_EQ(en["towns"][0]["id"], 10021);
    EXPECT_EQ(en["towns"][0]["name"], "Tromsø");
    const nlohmann::json ru =
        nlohmann::json::parse(service.Get("/search?name=%D0%BC%D0%BE%D1%81&lang=ru").Body); // "мос"
    ASSERT_EQ(ru["towns"].size(), 1u) << ru;
    EXPECT_EQ(ru["towns"][0]["id"], 27612);
    EXPECT_TRUE(nlohmann::json::parse(service.Get("/search?name=moscow").Body)["towns"].empty());
    EXPECT_EQ(nlohmann::json::parse(service.Get("/search?id=2600").Body)["towns"][0]["name"],
              "Lisbon");
}

} // namespace
} // namespace nimbora::test
