// The service against a fake provider: the feed that the plug-in reads, the town's name in
// the bytes each build reads right, every way a provider fails (no feed, so that the plug-in
// keeps its last one), towns at once, the caches, and requests that name no town.

#include "forecast/ParseForecasts.h"
#include "net/LoadForecastXML.h"
#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/FeedServer.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/ScopedEnv.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace nimbora::test {
namespace {

using Failure = FakeWeatherProvider::Failure;

std::string Attribute(const std::string& xml, const std::string& name) {
    const std::size_t at = xml.find(" " + name + "=\"");
    if (at == std::string::npos) {
        return "<none>";
    }
    // Skips the space, the name, the equals sign and the quote: for "min" that is 3 + 3 = 6
    // characters.
    const std::size_t start = at + name.size() + 3;
    return xml.substr(start, xml.find('"', start) - start);
}

// Each test gets a fresh folder and a fresh fake. A service is a local of the test body, so it
// ends before the fixture's members go and never outlives its provider or its cache folder.
class ProviderService : public ::testing::Test {
protected:
    // The service inherits the test's environment and honours http_proxy, so a variable left over
    // from the shell would send its calls past the fake. This has to run before a service is
    // started.
    void SetUp() override { ClearProxyEnvironment(); }

    // The time-out is in seconds and bounds the service's calls to the provider. The check is an
    // EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
    // returns one; a service that did not start is therefore reported, and the test goes on.
    std::unique_ptr<FeedsService> Start(const std::string& cache, int timeout = 2) {
        auto service =
            std::make_unique<FeedsService>(FEEDS_PROGRAM, ProviderArguments(fake, cache, timeout));
        EXPECT_TRUE(service->Started()) << service->Errors();
        return service;
    }

    TempFolder folder;
    FakeWeatherProvider fake;
};

TEST_F(ProviderService, FeedReadsInThePluginWithTheProvidersValues) {
    fake.AddTown(Berlin());
    auto service = Start(folder.File("cache"));
    // The target is a whole URL, as a client sends it to its proxy. The language header chooses
    // the build, and with it the charset checked below.
    const HttpAnswer answer =
        service->Get("http://feed.nimbora.example/xml/2950159_1.xml", {"Accept-Language: en"});
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    EXPECT_EQ(answer.Header("Content-Type"), "text/xml; charset=windows-1252");
    EXPECT_TRUE(answer.Body.starts_with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"));
    EXPECT_NE(answer.Body.find("<SOURCE name=\"Open-Meteo (CC BY 4.0)\""), std::string::npos);

    // ParseForecasts is the reader declared for the forecast code itself, so the feed is checked
    // by what comes out of it and not just by its text.
    TForecasts forecasts;
    ASSERT_TRUE(ParseForecasts(answer.Body, 0.0, forecasts)) << answer.Body;
    EXPECT_EQ(forecasts.Town, "Berlin");
    for (int i = 0; i < 4; ++i) {
        const TForecast& p = forecasts.Periods[i];
        SCOPED_TRACE(i);
        // Which period comes first depends on the hour at which the test runs, so the first is
        // taken as given and the others must follow it round the day: a first Tod of 2 is followed
        // by 3, 0 and 1.
        EXPECT_EQ(p.Tod, (forecasts.Periods[0].Tod + i) % 4);
        // The middle of each six-hour period: Tod 0 to 3 give 3, 9, 15 and 21.
        EXPECT_EQ(p.Hour, p.Tod * 6 + 3);
        EXPECT_EQ(p.TemperatureMin, 5);
        EXPECT_EQ(p.TemperatureMax, 5);
        // The feed's pressure is in millimetres of mercury: 1013.25 hPa is one standard
        // atmosphere, 760 mm.
        EXPECT_EQ(p.PressureMin, 760); // 1013.25 hPa
        EXPECT_EQ(p.PressureMax, 760);
        EXPECT_EQ(p.WindMin, 4);
        EXPECT_EQ(p.WindMax, 4);
        EXPECT_EQ(p.WindDirection, 6); // west
        EXPECT_EQ(p.RelWet, 81);
        EXPECT_EQ(p.Cloudiness, 3);
        EXPECT_EQ(p.Precipitation, 4);
        EXPECT_EQ(p.Icon, 5); // rain under an overcast sky
        // The forecast is for the real day of the run, so there is no fixed date to compare with.
        EXPECT_GT(p.Year, 2000);
    }
    EXPECT_EQ(Attribute(answer.Body, "min"), "760"); // the first period's PRESSURE
    EXPECT_NE(answer.Body.find("<HEAT min=\"3\" max=\"3\"/>"), std::string::npos);

    // What the provider was asked, and who asked.
    const std::vector<std::string> targets = fake.Targets();
    // An ASSERT, as both entries are read by index below. The order is certain: the forecast is
    // asked by coordinates, which the geocoding answer has to give first.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/v1/get?id=2950159&language=en");
    for (const char* part : {"/v1/forecast?latitude=52.5244&longitude=13.4105&",
                             "hourly=temperature_2m,", "weather_code", "&wind_speed_unit=ms",
                             "&timeformat=unixtime", "&timezone=Europe/Berlin"}) {
        EXPECT_NE(targets[1].find(part), std::string::npos) << part << " in " << targets[1];
    }
    for (const std::string& agent : fake.UserAgents()) {
        EXPECT_TRUE(agent.starts_with("nimbora-feeds/1.1 (+")) << agent;
    }
}

TEST_F(ProviderService, NamesComeInTheBytesThatTheBuildWhichAskedReadsRight) {
    // This town has no Russian name, so a Russian request has to fall back to the English one,
    // whose "ø" Windows-1251 cannot hold. A forecast request carries coordinates and no id, so the
    // copy is moved by 0.1 degree to be a place of its own.
    FakeTown onlyLatin = Tromso();
    onlyLatin.Id = 3133881;
    onlyLatin.Names = {{"en", "Tromsø"}};
    onlyLatin.Latitude += 0.1;
    // The reverse case: the name filed under English is Cyrillic, which Windows-1252 cannot hold.
    FakeTown onlyCyrillic = Moscow();
    onlyCyrillic.Id = 524902;
    onlyCyrillic.Names = {{"en", "Москва"}};
    onlyCyrillic.Latitude += 0.1;
    for (const FakeTown& town : {Moscow(), Tromso(), onlyLatin, onlyCyrillic}) {
        fake.AddTown(town);
    }
    auto service = Start(folder.File("cache"));
    // The build's own code page is used when it holds the whole name, else UTF-8. "ø" shows both:
    // one byte, %F8, in Windows-1252, but %C3%B8 in UTF-8 for the Russian build. The declared
    // charset follows the language in either case, as the escapes themselves are plain ASCII.
    struct Case {
        std::int64_t Id;
        const char* Language;
        const char* Sname;
        const char* Charset;
    } const cases[] = {
        {524901, "ru", "%CC%EE%F1%EA%E2%E0", "windows-1251"}, // "Москва" in Windows-1251
        {524901, "en", "Moscow", "windows-1252"},
        {3133880, "en", "Troms%F8", "windows-1252"},           // Windows-1252 holds "ø"
        {3133880, "ru", "%D2%F0%EE%EC%F1%B8", "windows-1251"}, // "Тромсё"
        {3133881, "ru", "Troms%C3%B8", "windows-1251"},        // 1251 lacks "ø": UTF-8
        {524902, "en", "%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0", "windows-1252"}, // UTF-8
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = service->Get("/xml/" + std::to_string(c.Id) + "_1.xml",
                                               {std::string("Accept-Language: ") + c.Language});
        ASSERT_EQ(answer.Status, 200) << c.Id << answer.Body;
        EXPECT_EQ(Attribute(answer.Body, "sname"), c.Sname) << c.Id << " " << c.Language;
        EXPECT_EQ(Attribute(answer.Body, "encoding"), c.Charset);
        EXPECT_EQ(answer.Header("Content-Type"), std::string("text/xml; charset=") + c.Charset);
    }
    // One forecast a town, whatever the language: names are kept per language.
    EXPECT_EQ(fake.ForecastRequests(), 4);
    // Six pairs of town and language were asked for: two each for 524901 and 3133880, one each for
    // the other two towns.
    EXPECT_EQ(fake.GeocodingRequests(), 6);
}

// Every way a provider fails gives an answer that is not a feed; a plug-in that had a good
// feed keeps it with its load time.
TEST_F(ProviderService, FailuresGiveNoFeedAndThePluginKeepsItsLast) {
    // The plug-in's loader first gets one good feed, then meets a failing service in each row.
    // Every load has to give back that first text and its time.
    fake.AddTown(Berlin());
    TDownloadParams params;
    {
        // The service ends with this block, so the load after it finds nobody at the address and
        // must use what the first load stored.
        auto good = Start(folder.File("good-cache"));
        params.ProxyAddress = "127.0.0.1:" + std::to_string(good->Port());
        ASSERT_TRUE(LoadForecastXML(2950159, params).Text.starts_with("<?xml"));
    }
    const TForecastText kept = LoadForecastXML(2950159, params); // the cache file: no service
    ASSERT_TRUE(kept.Text.starts_with("<?xml"));

    FakeTown nulls = Berlin();
    // The hour is filled whole and then loses just its temperature, so that the refusal can have
    // no other cause.
    nulls.Weather = [](std::int64_t) {
        FakeHour hour{5.4, 2.6, 1013.25, 4.4, 270, 81, 90, 0.3, 70, 61};
        hour.Temperature.reset();
        return hour;
    };
    // A number no weather has, in one hour: never a wrapped or clamped value in a feed.
    FakeTown absurd = Berlin();
    absurd.Weather = [](std::int64_t t) {
        FakeHour hour{5.4, 2.6, 1013.25, 4.4, 270, 81, 90, 0.3, 70, 61};
        // The time is in Unix seconds, so this is the hour of the day in UTC: 43200 / 3600 % 24 =
        // 12. One hour in 24 gets 3e9, which is above the 2147483647 that a 32-bit int can hold.
        if (t / 3600 % 24 == 12) {
            hour.Temperature = 3e9;
        }
        return hour;
    };
    // Status is 502 when the provider's answer is bad and 504 when it does not come in time. Says
    // is a piece of the message that names the cause. The two flags are for the rows where the
    // provider itself works but its numbers do not.
    struct Case {
        const char* Name;
        FakeWeatherProvider::Failure Failure;
        int Status;
        const char* Says;
        bool NullTemperatures = false;
        bool AbsurdTemperature = false;
    } const cases[] = {
        {"HTTP error", Failure::ServerError, 502, "HTTP 500 (the fake is failing)"},
        {"not JSON", Failure::Malformed, 502, "is not JSON"},
        {"truncated", Failure::Truncated, 502, "is not JSON"},
        {"oversized", Failure::Oversized, 502, "larger than"},
        {"missing array", Failure::MissingArray, 502, "lacks a whole \"cloud_cover\""},
        {"too few hours", Failure::TooFewHours, 502, "has 10 hours"},
        {"nulls", Failure::None, 502, "no temperature", true},
        {"3e9 degrees", Failure::None, 502, "temperature of 3e+09", false, true},
        {"redirect", Failure::Redirect, 502, "HTTP 302"},
        {"never ends", Failure::Silent, 504, "within 1 s"},
        {"too slow", Failure::Slow, 504, "within 1 s"},
    };
    // The loop goes by reference because the row's number is taken from its address, &c - cases,
    // to name a cache folder of its own; a copy would not lie within the array.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // 2.5 seconds is well past the one second that the time-out rows allow. The other rows set
        // the delay back to 0.
        fake.SetDelay(std::chrono::milliseconds(c.Failure == Failure::Slow ? 2500 : 0));
        // The id is the same in every row, so this row's weather has to take the place of the one
        // before.
        fake.AddTown(c.NullTemperatures ? nulls : c.AbsurdTemperature ? absurd : Berlin());
        fake.FailForecasts(c.Failure);
        // A new service, so that nothing it kept hides the failure.
        const std::string cache = folder.File(std::string("cache-") + std::to_string(&c - cases));
        // A short bound where the time-out is the point, a roomy one elsewhere.
        auto service = Start(cache, c.Status == 504 ? 1 : 20);
        // The first request looks at the service's own answer; the loader is tried on the same
        // failure after it.
        const HttpAnswer answer = service->Get("/xml/2950159_1.xml");
        EXPECT_EQ(answer.Status, c.Status);
        EXPECT_NE(answer.Body.find(c.Says), std::string::npos) << answer.Body;
        EXPECT_FALSE(answer.Body.starts_with("<?xml"));
        // The message stays short whatever the provider sent, so the oversized answer is not
        // passed on.
        EXPECT_LT(answer.Body.size(), 400u);

        // Each row's service listens on a port of its own, so the loader has to be pointed at it
        // again.
        params.ProxyAddress = "127.0.0.1:" + std::to_string(service->Port());
        const TForecastText after = LoadForecastXML(2950159, params);
        EXPECT_EQ(after.Text, kept.Text);
        EXPECT_EQ(after.Loaded, kept.Loaded);
        // Nothing unreadable was kept (the nulls are the provider's word, and kept).
        EXPECT_EQ(std::filesystem::exists(cache + "/forecast-2950159.json"), c.NullTemperatures);
    }
    // The redirect's target was never asked.
    for (const std::string& target : fake.Targets()) {
        EXPECT_FALSE(target.starts_with("/local-admin")) << target;
    }
}

// A busy provider's Retry-After holds every call back until then, whatever is asked
// meanwhile and however the provider answers by then.
TEST_F(ProviderService, ABusyProvidersRetryAfterHoldsEveryCallBack) {
    const std::vector<FakeTown> towns = {Berlin(), Moscow(), Tromso()};
    for (const FakeTown& town : towns) {
        fake.AddTown(town);
    }
    fake.FailForecasts(Failure::Busy);
    auto service = Start(folder.File("cache"));
    // One request is enough to start the pause. The other two towns have not been asked for yet,
    // so when they are refused below, the pause is shown to cover the provider and not one town.
    const HttpAnswer busy = service->Get("/xml/2950159_1.xml");
    EXPECT_EQ(busy.Status, 502);
    EXPECT_NE(busy.Body.find("HTTP 429"), std::string::npos) << busy.Body;
    EXPECT_EQ(fake.ForecastRequests(), 1);
    fake.FailForecasts(Failure::None); // answering again, but the pause holds
    for (int round = 0; round < 3; ++round) {
        for (const FakeTown& town : towns) {
            const HttpAnswer held = service->Get("/xml/" + std::to_string(town.Id) + "_1.xml");
            EXPECT_EQ(held.Status, 502);
            // This text tells a call that was held back from one that the provider refused again
            // with 429.
            EXPECT_NE(held.Body.find("asked for no calls for"), std::string::npos) << held.Body;
        }
    }
    // Nine more requests came in and none of them reached the provider's forecast.
    EXPECT_EQ(fake.ForecastRequests(), 1);
}

TEST_F(ProviderService, FiveTownsAtOnceEachGetTheirOwnFeed) {
    const std::vector<FakeTown> towns = {Berlin(), Moscow(), Tromso(), Kathmandu(), Sydney()};
    for (const FakeTown& town : towns) {
        fake.AddTown(town);
    }
    fake.SetDelay(std::chrono::milliseconds(200)); // so that the calls overlap
    auto service = Start(folder.File("cache"));
    // Sized before the threads start: each writes its own element, so no lock is needed. Growing
    // the vector from the threads would be a data race.
    std::vector<HttpAnswer> answers(towns.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < towns.size(); ++i) {
        threads.emplace_back([&, i] {
            answers[i] = service->Get("/xml/" + std::to_string(towns[i].Id) + "_1.xml");
        });
    }
    // The answers may be read only after every thread has ended.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < towns.size(); ++i) {
        ASSERT_EQ(answers[i].Status, 200) << answers[i].Body;
        TForecasts forecasts;
        ASSERT_TRUE(ParseForecasts(answers[i].Body, 0.0, forecasts));
        // The index is the id asked for, so a feed handed to the wrong request shows here even if
        // two towns had the same weather.
        EXPECT_EQ(Attribute(answers[i].Body, "index"), std::to_string(towns[i].Id));
        // The fake's weather is asked for time 0 while the feed is for today, so this holds for
        // towns whose temperature does not change with time. lround gives the nearest whole
        // degree, as the feed must.
        const int temperature = static_cast<int>(std::lround(*towns[i].Weather(0).Temperature));
        EXPECT_EQ(forecasts.Periods[0].TemperatureMax, temperature) << towns[i].Names.at("en");
    }
    EXPECT_EQ(fake.ForecastRequests(), 5);
    EXPECT_EQ(fake.GeocodingRequests(), 5);
}

TEST_F(ProviderService, RequestsForOneTownAtOnceShareOneProviderCall) {
    fake.AddTown(Berlin());
    // The delay keeps the first call open while the other four requests arrive. Without it they
    // could be answered from the finished forecast, and a count of one would say nothing about
    // sharing a call.
    fake.SetDelay(std::chrono::milliseconds(300));
    auto service = Start(folder.File("cache"));
    std::vector<int> statuses(5);
    std::vector<std::thread> threads;
    for (int i = 0; i < 5; ++i) {
        threads.emplace_back([&, i] { statuses[i] = service->Get("/xml/2950159_1.xml").Status; });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(statuses, std::vector<int>(5, 200));
    EXPECT_EQ(fake.ForecastRequests(), 1);
    EXPECT_EQ(fake.GeocodingRequests(), 1);
}

TEST_F(ProviderService, ARestartedServiceAnswersFromItsCacheFolder) {
    fake.AddTown(Berlin());
    std::string first;
    {
        // The block ends the first service, so the second has nothing in memory and shares just
        // the folder with it.
        auto service = Start(folder.File("cache"));
        first = service->Get("/xml/2950159_1.xml").Body;
    }
    auto again = Start(folder.File("cache"));
    const HttpAnswer answer = again->Get("/xml/2950159_1.xml");
    EXPECT_EQ(answer.Status, 200);
    // The time of the fetch is kept with the forecast, so a restart does not make an old forecast
    // look new.
    EXPECT_EQ(Attribute(answer.Body, "fetched"), Attribute(first, "fetched"));
    EXPECT_EQ(fake.ForecastRequests(), 1);
    EXPECT_EQ(fake.GeocodingRequests(), 1);
    // Another language needs the name once more, not the forecast.
    EXPECT_EQ(again->Get("/xml/2950159_1.xml", {"Accept-Language: ru"}).Status, 200);
    EXPECT_EQ(fake.ForecastRequests(), 1);
    EXPECT_EQ(fake.GeocodingRequests(), 2);
}

TEST_F(ProviderService, RequestsThatNameNoTownAreRefusedWithoutAskingTheProvider) {
    auto service = Start(folder.File("cache"));
    // No town is added, as none of these may get as far as the provider. The numbers try the
    // range: 2147483648 is 2^31, one more than a signed 32-bit int holds, and zero is no town
    // however many digits it has. The rest break the path's form or name another server.
    struct Case {
        const char* Target;
        int Status;
    } const cases[] = {
        {"/xml/0_1.xml", 404},
        {"/xml/00_1.xml", 404},
        {"/xml/99999999999_1.xml", 404},
        {"/xml/2147483648_1.xml", 404},
        {"/xml/-5_1.xml", 404},
        {"/xml/12a_1.xml", 404},
        {"/xml/_1.xml", 404},
        {"/xml/123_2.xml", 404},
        {"/", 404},
        {"http://evil.example/steal?x=1", 421}, // another server's address: not fetched
        {"/towns/1.htm", 404},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service->Get(c.Target).Status, c.Status) << c.Target;
    }
    // The sum is zero only if neither kind of call was made.
    EXPECT_EQ(fake.GeocodingRequests() + fake.ForecastRequests(), 0);

    // An id that the geocoding does not know, in each way it says so: asked once, then
    // remembered for a while, however often and in whatever language it is asked.
    const struct {
        FakeWeatherProvider::UnknownTown How;
        const char* Id;
    } unknown[] = {
        {FakeWeatherProvider::UnknownTown::ErrorRecord, "777"},
        {FakeWeatherProvider::UnknownTown::NotFound, "8999998"},
        {FakeWeatherProvider::UnknownTown::NoId, "8999999"},
    };
    // Each way of saying "unknown" has its own id, since an id remembered from one row would be
    // answered without a call in the next. The fake's count runs on, hence the count before each
    // row.
    for (const auto& u : unknown) {
        SCOPED_TRACE(u.Id);
        fake.AnswerUnknownTowns(u.How);
        const int before = fake.GeocodingRequests();
        // Odd rounds ask in Russian; even ones send a header of no meaning and so name no
        // language. A memory kept per language would cost a second call.
        for (int i = 0; i < 10; ++i) {
            const HttpAnswer answer = service->Get(std::string("/xml/") + u.Id + "_1.xml",
                                                   {i % 2 ? "Accept-Language: ru" : "X: y"});
            EXPECT_EQ(answer.Status, 404) << answer.Body;
        }
        // A leading zero and another host still mean the same town: "0777" is 777. That makes
        // eleven requests for one geocoding call.
        EXPECT_EQ(service->Get(std::string("http://feed2.nimbora.example/xml/0") + u.Id + "_1.xml")
                      .Status,
                  404);
        EXPECT_EQ(fake.GeocodingRequests(), before + 1);
    }
    EXPECT_EQ(fake.ForecastRequests(), 0);
}

// The first half puts unreadable files where the service keeps its own, next to one that is not
// its own; the second half gives it a folder that it must not use.
TEST_F(ProviderService, ACacheFolderWithJunkOrNotOursLosesNothing) {
    fake.AddTown(Berlin());
    const std::string cache = folder.File("cache");
    std::filesystem::create_directories(cache);
    // The mode is set outright because the default depends on the umask, and a folder that others
    // can write to is turned down, as the second half shows.
    chmod(cache.c_str(), 0700);
    // The forecast's file is cut off before its closing brace and names another format; the town's
    // file is 100000 letters and no JSON at all. Both bear the names the service would look for.
    std::ofstream(cache + "/forecast-2950159.json") << "{\"format\": \"something else\"";
    std::ofstream(cache + "/town-2950159-en.json") << std::string(100000, 'x');
    std::ofstream(cache + "/notes.txt") << "mine";
    {
        auto service = Start(cache);
        EXPECT_EQ(service->Get("/xml/2950159_1.xml").Status, 200);
    }
    // The junk counted as no forecast, so the provider was asked, once.
    EXPECT_EQ(fake.ForecastRequests(), 1);
    std::ifstream notes(cache + "/notes.txt");
    std::string kept;
    notes >> kept;
    EXPECT_EQ(kept, "mine");
    std::ifstream forecast(cache + "/forecast-2950159.json");
    const std::string replaced(std::istreambuf_iterator<char>(forecast), {});
    // The service wrote its own forecast over the junk, while the file with a name it does not use
    // was left as it was.
    EXPECT_NE(replaced.find("\"format\":\"nimbora-feeds forecast 1\""), std::string::npos);

    // A folder that others may write to is not used: the service says so and serves from
    // memory.
    const std::string shared = folder.File("shared");
    std::filesystem::create_directories(shared);
    chmod(shared.c_str(), 0777);
    auto service = Start(shared);
    EXPECT_EQ(service->Get("/xml/2950159_1.xml").Status, 200);
    EXPECT_EQ(service->Get("/xml/2950159_1.xml").Status, 200);
    // One call by the service before and one by this one, whose second answer came from memory.
    EXPECT_EQ(fake.ForecastRequests(), 2);
    // The loop's body runs only if there is an entry, so an empty folder passes.
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
        ADD_FAILURE() << "written: " << entry.path();
    }
    service->Stop();
    EXPECT_NE(service->Errors().find("writable by others"), std::string::npos) << service->Errors();
}

TEST_F(ProviderService, TownOneIsTheTimeZonesTownWithoutGeocoding) {
    // The zone table writes degrees and minutes: +5230 is 52 + 30/60 = 52.5, and +01322 is 13 +
    // 22/60 = 13.36667.
    FakeTown zoneTown = Berlin(); // where the zone table puts Europe/Berlin: +5230+01322
    zoneTown.Id = 1;
    zoneTown.Latitude = 52.5;
    zoneTown.Longitude = 13.36667;
    fake.AddTown(zoneTown);
    // Declared outside the block so that the service outlives the changed TZ. A process gets its
    // environment when it starts, so the service keeps the zone after the test has put its own
    // back.
    std::unique_ptr<FeedsService> service;
    {
        const ScopedEnv zone("TZ", "Europe/Berlin");
        service = Start(folder.File("cache"));
    }
    const HttpAnswer answer = service->Get("http://feed2.nimbora.example/xml/01_1.xml");
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    EXPECT_EQ(Attribute(answer.Body, "sname"), "Berlin");
    EXPECT_EQ(fake.GeocodingRequests(), 0);
    // A single request, the forecast's: both the name and the place came from the zone. The
    // coordinates go out with four decimals, so 13.36667 is sent as 13.3667.
    ASSERT_EQ(fake.Targets().size(), 1u);
    EXPECT_NE(fake.Targets()[0].find("latitude=52.5000&longitude=13.3667&"), std::string::npos)
        << fake.Targets()[0];
    EXPECT_NE(fake.Targets()[0].find("&timezone=Europe/Berlin"), std::string::npos);
}

TEST_F(ProviderService, DetailPagesShowWhatTheServiceHoldsAndNeverAskTheProvider) {
    fake.AddTown(Berlin());
    fake.AddTown(Moscow());
    auto service = Start(folder.File("cache"));
    // Unknown to the service: no geocoding for a page view.
    EXPECT_EQ(service->Get("/en/towns/2950159.htm").Status, 404);
    EXPECT_EQ(fake.GeocodingRequests() + fake.ForecastRequests(), 0);

    // A feed request is what makes the service hold the town; the pages after it are drawn from
    // that.
    ASSERT_EQ(service->Get("/xml/2950159_1.xml").Status, 200);
    // The count after the feed is the mark: the five pages below must leave it unchanged.
    const int calls = fake.GeocodingRequests() + fake.ForecastRequests();
    for (const char* page :
         {"/en/towns/2950159.htm", "/en/towns5/2950159.htm", "/en/towns7/2950159.htm",
          "/en/mtowns/2950159.htm", "/en/e2950159.htm"}) {
        const HttpAnswer answer = service->Get(std::string("http://127.0.0.1") + page);
        EXPECT_EQ(answer.Status, 200) << page;
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(answer.Body.find("Berlin"), std::string::npos) << page;
    }
    EXPECT_EQ(fake.GeocodingRequests() + fake.ForecastRequests(), calls);
    EXPECT_EQ(service->Get("/en/nothing.htm").Status, 404);
}

// The provider is reached through the proxy that the usual variables name.
TEST_F(ProviderService, ProviderRequestsGoThroughTheEnvironmentsProxy) {
    FeedServer proxy; // answers proxy-style requests and records them
    // The proxy refuses with 503 and the service answers 502, with the 503 in its message, so the
    // two can be told apart.
    proxy.Serve(FeedAnswer::Status(503, "the proxy's own refusal"));
    // Held by a pointer so that it can be dropped early: the variable must be there when the
    // service starts, and is gone before the test sends a request of its own.
    auto viaProxy = std::make_unique<ScopedEnv>("http_proxy", "http://" + proxy.Address());
    // A host that is never looked up: only the proxy sees its name.
    FeedsService service(FEEDS_PROGRAM, {"serve", "--listen", "127.0.0.1:0", "--api-base",
                                         "http://provider.invalid", "--cache-dir",
                                         folder.File("cache"), "--provider-timeout", "2"});
    viaProxy.reset();
    ASSERT_TRUE(service.Started()) << service.Errors();
    const HttpAnswer answer = service.Get("/xml/2950159_1.xml");
    EXPECT_EQ(answer.Status, 502);
    EXPECT_NE(answer.Body.find("HTTP 503"), std::string::npos) << answer.Body;
    // The geocoding call failed, so there were no coordinates to ask a forecast for, and a second
    // request never came.
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A request line with the whole URL is the form meant for a proxy; a server asked directly
    // would get the path alone.
    EXPECT_TRUE(proxy.Requests()[0].starts_with(
        "GET http://provider.invalid/v1/get?id=2950159&language=en HTTP/1.1\r\n"))
        << proxy.Requests()[0];
    EXPECT_NE(proxy.Requests()[0].find("User-Agent: nimbora-feeds/"), std::string::npos);
}

// The second provider behind the same seam: MET Norway's forecast, Open-Meteo's towns.
TEST_F(ProviderService, MetNorwaysForecastMakesTheSameFeed) {
    fake.AddTown(Berlin());
    // The fake plays both providers, so the usual arguments serve here too, with the source added
    // at the end.
    std::vector<std::string> arguments = ProviderArguments(fake, folder.File("cache"));
    arguments.insert(arguments.end(), {"--source", "met-norway"});
    FeedsService service(FEEDS_PROGRAM, arguments);
    ASSERT_TRUE(service.Started()) << service.Errors();
    const HttpAnswer answer = service.Get("/xml/2950159_1.xml");
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    TForecasts forecasts;
    ASSERT_TRUE(ParseForecasts(answer.Body, 0.0, forecasts)) << answer.Body;
    EXPECT_EQ(forecasts.Town, "Berlin");
    // The same figures as in the test of the default source, so the feed does not depend on which
    // provider gave the forecast.
    for (const TForecast& p : forecasts.Periods) {
        EXPECT_EQ(p.TemperatureMax, 5);
        EXPECT_EQ(p.PressureMin, 760);
        EXPECT_EQ(p.WindMax, 4);
        EXPECT_EQ(p.WindDirection, 6);
        EXPECT_EQ(p.RelWet, 81);
        EXPECT_EQ(p.Cloudiness, 3);
        EXPECT_EQ(p.Precipitation, 4); // "lightrain"
    }
    EXPECT_NE(answer.Body.find("<SOURCE name=\"MET Norway (CC BY 4.0)\""), std::string::npos);
    EXPECT_EQ(answer.Body.find("<HEAT"), std::string::npos); // it gives no felt temperature
    const std::vector<std::string> targets = fake.Targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/v1/get?id=2950159&language=en");
    // The towns still come from the geocoding API; only the second request differs, and it names
    // neither hours nor a time zone.
    EXPECT_EQ(targets[1], "/weatherapi/locationforecast/2.0/compact?lat=52.5244&lon=13.4105");
    EXPECT_TRUE(fake.UserAgents()[1].starts_with("nimbora-feeds/"));
    EXPECT_TRUE(fake.UserAgents()[1].ends_with(std::string("; ") + NIMBORA_PROVIDER_CONTACT + ")"))
        << fake.UserAgents()[1];

    // Expired at once: every request asks again, each time conditionally, and the 304 gives
    // the same feed. (Without Expires the forecast would be held for half an hour.)
    fake.SetMetExpires(std::chrono::seconds(-1));
    // A folder of its own, or this service would find the forecast that the first one stored.
    arguments = ProviderArguments(fake, folder.File("expiring-cache"));
    arguments.insert(arguments.end(), {"--source", "met-norway"});
    FeedsService expiring(FEEDS_PROGRAM, arguments);
    const int before = fake.ForecastRequests();
    const HttpAnswer first = expiring.Get("/xml/2950159_1.xml");
    ASSERT_EQ(first.Status, 200) << first.Body;
    // The first request has no earlier answer to refer to, so it cannot be conditional.
    EXPECT_EQ(fake.ConditionalRequests(), 0);
    for (int i = 0; i < 2; ++i) {
        const HttpAnswer again = expiring.Get("/xml/2950159_1.xml");
        ASSERT_EQ(again.Status, 200) << again.Body;
        EXPECT_EQ(Attribute(again.Body, "temperature"), Attribute(first.Body, "temperature"));
    }
    // One plain request and two conditional ones. A 304 still counts as a request but brings no
    // forecast, so the service must have kept the first one although it had expired.
    EXPECT_EQ(fake.ForecastRequests(), before + 3);
    EXPECT_EQ(fake.ConditionalRequests(), 2);
    // An Expires an hour ahead holds the forecast, also past the service's own half hour
    // (not waited for here): one call for any number of requests.
    fake.SetMetExpires(std::chrono::seconds(3600));
    arguments = ProviderArguments(fake, folder.File("held-cache"));
    arguments.insert(arguments.end(), {"--source", "met-norway"});
    FeedsService held(FEEDS_PROGRAM, arguments);
    // The fake is shared by all the services of this test, so the count starts from what the
    // earlier ones asked.
    const int beforeHeld = fake.ForecastRequests();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held.Get("/xml/2950159_1.xml").Status, 200);
    }
    EXPECT_EQ(fake.ForecastRequests(), beforeHeld + 1);

    fake.SetMetExpires(std::chrono::seconds(-1000000));
    // The check for enough hours covers this source too, with the same words as for the default
    // one. The new folder below leaves no earlier forecast to fall back on.
    fake.FailForecasts(Failure::TooFewHours);
    arguments = ProviderArguments(fake, folder.File("other-cache"));
    arguments.insert(arguments.end(), {"--source", "met-norway"});
    FeedsService failing(FEEDS_PROGRAM, arguments);
    const HttpAnswer refused = failing.Get("/xml/2950159_1.xml");
    EXPECT_EQ(refused.Status, 502);
    EXPECT_NE(refused.Body.find("has 10 hours"), std::string::npos) << refused.Body;
}

} // namespace
} // namespace nimbora::test
