// nimbora-feeds find: the geocoding API's candidates, best first, in the language asked for,
// one a line for a person and for cut(1).

#include "tests/feeds/service/ProgramRun.h"
#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/LoopbackOnly.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

// Both runs compare standard output whole, which fixes the tab-separated columns and their order.
// The hint for veskel is looked for on standard error, so cut(1) never gets it.
TEST(Find, PrintsTheCandidatesBestFirstInTheLanguageAskedFor) {
    ClearProxyEnvironment();
    FakeWeatherProvider fake;
    // A second Berlin with the same English name, so that "berl" matches two towns. The rest tells
    // the two lines apart, and their order is the test of "best first".
    FakeTown other = Berlin();
    other.Id = 5083330;
    other.Names = {{"en", "Berlin"}};
    other.Region = "New Hampshire";
    other.Country = "United States";
    other.Latitude = 44.46867;
    other.Longitude = -71.18508;
    fake.AddTown(Berlin());
    fake.AddTown(other);
    fake.AddTown(Moscow());

    const ProgramResult en = RunProgram({FEEDS_PROGRAM, "find", "berl", "--api-base", fake.Base()});
    EXPECT_EQ(en.Status, 0) << en.Err;
    // Coordinates are rounded to four decimals: 44.46867 comes out as 44.4687 and -71.18508 as
    // -71.1851.
    EXPECT_EQ(en.Out, "2950159\tBerlin\tLand Berlin\tGermany\t52.5244,13.4105\n"
                      "5083330\tBerlin\tNew Hampshire\tUnited States\t44.4687,-71.1851\n");
    EXPECT_NE(en.Err.find("veskel config nimbora-en tounid=2950159"), std::string::npos) << en.Err;
    // Neither --count nor --lang was given, so this also fixes their defaults, 10 and en.
    EXPECT_EQ(fake.Targets().back(), "/v1/search?name=berl&count=10&language=en&format=json");

    const ProgramResult ru = RunProgram({FEEDS_PROGRAM, "find", "Москва", "--lang", "ru", "--count",
                                         "3", "--api-base", fake.Base()});
    EXPECT_EQ(ru.Status, 0) << ru.Err;
    EXPECT_EQ(ru.Out, "524901\tМосква\tMoscow\tRussia\t55.7522,37.6156\n");
    // Each of the six letters is two bytes in UTF-8, hence twelve escapes; the first letter is
    // %D0%9C.
    EXPECT_EQ(fake.Targets().back(),
              "/v1/search?name=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0&count=3&language=ru"
              "&format=json");
    EXPECT_NE(ru.Err.find("nimbora-ru tounid=524901"), std::string::npos) << ru.Err;
}

TEST(Find, SaysWhenNothingMatchesOrTheProviderFails) {
    ClearProxyEnvironment();
    FakeWeatherProvider fake;
    fake.AddTown(Berlin());
    // The exit status tells a script what happened: 1 for no match, 3 for a provider that failed,
    // 2 for wrong arguments.
    const ProgramResult none =
        RunProgram({FEEDS_PROGRAM, "find", "Atlantis", "--api-base", fake.Base()});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_NE(none.Err.find("no town is called \"Atlantis\""), std::string::npos) << none.Err;

    fake.FailGeocoding(FakeWeatherProvider::Failure::ServerError);
    const ProgramResult failed =
        RunProgram({FEEDS_PROGRAM, "find", "Berlin", "--api-base", fake.Base()});
    EXPECT_EQ(failed.Status, 3);
    EXPECT_NE(failed.Err.find("HTTP 500"), std::string::npos) << failed.Err;

    // An answer that arrives but cannot be read counts as a provider failure too, not as "no
    // match".
    fake.FailGeocoding(FakeWeatherProvider::Failure::Malformed);
    EXPECT_EQ(RunProgram({FEEDS_PROGRAM, "find", "Berlin", "--api-base", fake.Base()}).Status, 3);

    // In turn: no name to look for, a language other than the two builds', and a base address that
    // is not HTTP.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{FEEDS_PROGRAM, "find"},
          {FEEDS_PROGRAM, "find", "x", "--lang", "de"},
          {FEEDS_PROGRAM, "find", "x", "--api-base", "ftp://127.0.0.1"}}) {
        EXPECT_EQ(RunProgram(wrong).Status, 2) << wrong.back();
    }
}

} // namespace
} // namespace nimbora::test
