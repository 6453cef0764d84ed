#include "tests/feeds/service/ProviderWorld.h"

namespace nimbora::test {

FakeTown Berlin() {
    FakeTown town;
    town.id = 2950159;
    town.names = {{"en", "Berlin"}, {"ru", "Берлин"}};
    town.region = "Land Berlin";
    town.country = "Germany";
    town.latitude = 52.52437;
    town.longitude = 13.41053;
    town.timeZone = "Europe/Berlin";
    town.weather = [](std::int64_t) {
        return FakeHour{5.4, 2.6, 1013.25, 4.4, 270, 81, 90, 0.3, 70, 61};
    };
    return town;
}

FakeTown Moscow() {
    FakeTown town;
    town.id = 524901;
    town.names = {{"en", "Moscow"}, {"ru", "Москва"}};
    town.region = "Moscow";
    town.country = "Russia";
    town.latitude = 55.75222;
    town.longitude = 37.61556;
    town.timeZone = "Europe/Moscow";
    town.weather = [](std::int64_t) { return FakeHour{-7, -12, 1020, 2, 0, 88, 10, 0, 0, 0}; };
    return town;
}

FakeTown Tromso() {
    FakeTown town;
    town.id = 3133880;
    town.names = {{"en", "Tromsø"}, {"ru", "Тромсё"}};
    town.country = "Norway";
    town.latitude = 69.6489;
    town.longitude = 18.95508;
    town.timeZone = "Europe/Oslo";
    town.weather = [](std::int64_t) { return FakeHour{-3, -8, 1000, 9, 180, 75, 100, 1, 90, 73}; };
    return town;
}

FakeTown Kathmandu() {
    FakeTown town;
    town.id = 1283240;
    town.names = {{"en", "Kathmandu"}, {"ru", "Катманду"}};
    town.country = "Nepal";
    town.latitude = 27.70169;
    town.longitude = 85.3206;
    town.timeZone = "Asia/Kathmandu";
    town.utcOffset = 20700;
    town.weather = [](std::int64_t) { return FakeHour{18, 18, 1012, 1, 90, 40, 5, 0, 0, 0}; };
    return town;
}

FakeTown Sydney() {
    FakeTown town;
    town.id = 2147714;
    town.names = {{"en", "Sydney"}, {"ru", "Сидней"}};
    town.region = "New South Wales";
    town.country = "Australia";
    town.latitude = -33.86785;
    town.longitude = 151.20732;
    town.timeZone = "Australia/Sydney";
    town.weather = [](std::int64_t) { return FakeHour{26, 28, 1008, 6, 135, 60, 60, 0, 20, 2}; };
    return town;
}

std::vector<std::string> ProviderArguments(const FakeWeatherProvider& fake,
                                           const std::string& cacheDir, int timeoutSeconds) {
    return {"serve",      "--listen",           "127.0.0.1:0",
            "--api-base", fake.Base(),          "--cache-dir",
            cacheDir,     "--provider-timeout", std::to_string(timeoutSeconds)};
}

} // namespace nimbora::test
