/*
 * Fills an hourly forecast from pure functions of the hour's index i, where i / 24 is the day and
 * i % 24 the local hour. The weather code and the chance of precipitation both consult the
 * precipitation function, so wet hours agree in all three. Nothing depends on the clock or on
 * chance, so repeated calls give equal forecasts.
 */
#include "tests/feeds/pages/PageFixture.h"

#include <cmath>

namespace nimbora::test {

double FixtureTemperature(int i) {
    // A day's swing around a mean that rises half a degree a day, warmest at 15:00.
    const int hour = i % 24;
    const int day = i / 24;
    // The sine is 0 at 09:00, 1 at 15:00 and -1 at 03:00, so day 0 has -4, -1 and -7 degrees
    // there.
    return -4.0 + 0.5 * day + 3.0 * std::sin((hour - 9) * 3.14159265358979 / 12.0);
}

double FixturePrecipitation(int i) {
    const int hour = i % 24;
    const int day = i / 24;
    if (day == 0 && hour >= 15 && hour <= 17) {
        return 0.4 * (hour - 14); // 0.4, 0.8, 1.2 in the afternoon
    }
    if (day == 2 && hour >= 6 && hour < 18) {
        return 0.6; // 7.2 mm of snow over the day after tomorrow
    }
    if (day == 4 && hour >= 12 && hour < 15) {
        return 1.0; // showers
    }
    if (day == 5 && hour >= 15 && hour < 17) {
        return 2.5; // a thunderstorm
    }
    return 0;
}

int FixtureCode(int i) {
    const int hour = i % 24;
    switch (i / 24) {
    case 0:
    case 2:
        // Asking for the amount keeps code and precipitation in step: on day 0, hour 17 gives 73
        // and hour 18 gives 3.
        return FixturePrecipitation(i) > 0 ? 73 : 3;
    case 1:
        return 0;
    case 3:
        return 2;
    case 4:
        return FixturePrecipitation(i) > 0 ? 80 : 1;
    case 5:
        return FixturePrecipitation(i) > 0 ? 95 : 3;
    case 6:
        return hour < 10 ? 45 : 2;
    default:
        return 1;
    }
}

feeds::HourlyForecast MoscowFixture() {
    feeds::HourlyForecast f;
    f.Town = {kTownId, "Moscow", "Moscow", "Russia", 55.75222, 37.61556, "Europe/Moscow"};
    f.Provider = "Open-Meteo (CC BY 4.0)";
    f.ProviderUrl = "https://open-meteo.com/";
    f.FetchedAt = kFetchedAt;
    for (int i = 0; i < kDays * 24; ++i) {
        feeds::HourlySample h;
        h.Time = kFirstHour + i * 3600;
        // The hour without a temperature still joins the list, so index i keeps matching its time.
        if (i != kHourWithoutTemperature) {
            h.Temperature = FixtureTemperature(i);
        }
        h.ApparentTemperature = FixtureTemperature(i) - 4.5;
        h.PressureHpa = 1012.0 + (i % 24) * 0.25;  // 759..764 mm Hg
        h.WindSpeed = 2.0 + (i % 5);               // 2 to 6 m/s
        h.WindDirection = i % 24 < 12 ? 315 : 290; // north-west, then west
        h.Humidity = 80 + (i % 3) * 5;
        const int code = FixtureCode(i);
        h.CloudCover = code == 0 ? 0 : code == 1 ? 30 : code == 2 ? 60 : 95;
        h.Precipitation = FixturePrecipitation(i);
        h.PrecipitationProbability = FixturePrecipitation(i) > 0 ? 70 : 10;
        h.WeatherCode = code;
        f.Hours.push_back(h);
    }
    return f;
}

} // namespace nimbora::test
