/*
 * Builds fixed towns for the fake provider and the command line that points the service at it.
 * Each town function fills a new FakeTown and returns it by value, so a test may alter its copy
 * without affecting another. The weather callbacks ignore their argument and return one constant
 * hour, which keeps expected values independent of when a test runs.
 */
#include "tests/feeds/service/ProviderWorld.h"

namespace nimbora::test {

FakeTown Berlin() {
    FakeTown town;
    town.Id = 2950159;
    town.Names = {{"en", "Berlin"}, {"ru", "Берлин"}};
    town.Region = "Land Berlin";
    town.Country = "Germany";
    town.Latitude = 52.52437;
    town.Longitude = 13.41053;
    town.TimeZone = "Europe/Berlin";
    town.Weather = [](std::int64_t) {
        // The values go by position: 5.4 is the temperature, 2.6 the felt one, then pressure, wind
        // speed and direction, humidity and cloud cover; 61 comes last.
        return FakeHour{5.4, 2.6, 1013.25, 4.4, 270, 81, 90, 0.3, 70, 61};
    };
    return town;
}

FakeTown Moscow() {
    FakeTown town;
    town.Id = 524901;
    town.Names = {{"en", "Moscow"}, {"ru", "Москва"}};
    town.Region = "Moscow";
    town.Country = "Russia";
    town.Latitude = 55.75222;
    town.Longitude = 37.61556;
    town.TimeZone = "Europe/Moscow";
    town.Weather = [](std::int64_t) { return FakeHour{-7, -12, 1020, 2, 0, 88, 10, 0, 0, 0}; };
    return town;
}

FakeTown Tromso() {
    FakeTown town;
    town.Id = 3133880;
    town.Names = {{"en", "Tromsø"}, {"ru", "Тромсё"}};
    town.Country = "Norway";
    town.Latitude = 69.6489;
    town.Longitude = 18.95508;
    town.TimeZone = "Europe/Oslo";
    town.Weather = [](std::int64_t) { return FakeHour{-3, -8, 1000, 9, 180, 75, 100, 1, 90, 73}; };
    return town;
}

FakeTown Kathmandu() {
    FakeTown town;
    town.Id = 1283240;
    town.Names = {{"en", "Kathmandu"}, {"ru", "Катманду"}};
    town.Country = "Nepal";
    town.Latitude = 27.70169;
    town.Longitude = 85.3206;
    town.TimeZone = "Asia/Kathmandu";
    // Seconds east of UTC: 5 * 3600 + 45 * 60 = 20700, an offset that whole-hour arithmetic would
    // get wrong.
    town.UtcOffset = 20700;
    town.Weather = [](std::int64_t) { return FakeHour{18, 18, 1012, 1, 90, 40, 5, 0, 0, 0}; };
    return town;
}

FakeTown Sydney() {
    FakeTown town;
    town.Id = 2147714;
    town.Names = {{"en", "Sydney"}, {"ru", "Сидней"}};
    town.Region = "New South Wales";
    town.Country = "Australia";
    town.Latitude = -33.86785;
    town.Longitude = 151.20732;
    town.TimeZone = "Australia/Sydney";
    // Here the felt temperature, 28, is above the air's 26, the reverse of Berlin.
    town.Weather = [](std::int64_t) { return FakeHour{26, 28, 1008, 6, 135, 60, 60, 0, 20, 2}; };
    return town;
}

std::vector<std::string> ProviderArguments(const FakeWeatherProvider& fake,
                                           const std::string& cacheDir, int timeoutSeconds) {
    // Port 0 lets the system pick a free port, so services running side by side do not collide.
    return {"serve",      "--listen",           "127.0.0.1:0",
            "--api-base", fake.Base(),          "--cache-dir",
            cacheDir,     "--provider-timeout", std::to_string(timeoutSeconds)};
}

} // namespace nimbora::test
