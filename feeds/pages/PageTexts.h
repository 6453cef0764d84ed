#pragma once
// The words of the detail pages in each language, UTF-8 (pages are HTML in UTF-8, whatever
// the plug-in's code page). Static data and pure functions: any thread may use them.

#include "feeds/pages/DetailPath.h"
#include "feeds/pages/SkyCondition.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora::feeds {

struct PageTexts {
    std::string_view HtmlLang;                     // "en", "ru"
    std::string_view WeatherIn;                    // title before the town's name
    std::array<std::string_view, 5> KindNames;     // navigation, in the order of DetailKind
    std::array<std::string_view, 7> WeekdaysShort; // Monday first
    std::array<std::string_view, 7> Weekdays;      // in a date: "суббота, 19 декабря"
    std::array<std::string_view, 7> DayNames;      // alone, as the name of a row
    std::array<std::string_view, 12> Months;       // as after a day number: "19 December"
    std::array<std::string_view, 4> Periods;       // night, morning, day, evening
    std::array<std::string_view, 8> WindSectors;   // where the wind comes from, north first
    std::array<std::string_view, 13> Skies;        // in the order of Sky
    std::string_view Today, Tomorrow, Now;
    std::string_view FeelsLike, Wind, Pressure, Humidity, Precipitation, Temperature;
    std::string_view Calm;
    std::string_view SunriseSunset, PolarNight, PolarDay;
    std::string_view NextHours;                   // heading of the hourly chart
    std::string (*DaysHeading)(std::size_t days); // "5-day forecast"
    std::string_view ChartDays;                   // heading of the daily chart
    std::string_view Legend[3];                   // temperature, felt temperature, precipitation
    std::string_view DayMax, DayMin;
    // By the units of forecast/Units.h: m/s, km/h, mph, knots; mm Hg, hPa, inHg.
    std::array<std::string_view, 4> WindUnits;
    std::array<std::string_view, 3> PressureUnits;
    std::string_view Millimetres;
    char DecimalMark;
    bool PlusSign;           // "+5°" above zero
    std::string_view DataBy; // before the provider's credit
    std::string_view Licence;
    std::string_view ForecastFrom;  // before the time of the data
    std::string_view LocalTimeNote; // after the local time of the data: "local time"
    std::string_view NoDataTitle, NoDataText;
    std::string_view NoHoursText; // a forecast that has no hour from now on
    std::string_view UnknownTownTitle, UnknownTownText;
    std::string_view NotFoundTitle, NotFoundText;
    std::array<std::string_view, 4> Hemispheres; // north, south, east, west
    std::string_view OtherLanguage;              // the name of the other language, for its link
    std::string_view UnitsName;                  // names the links to the other units
    std::string_view TownNumber;                 // "Town %d" before the service knows the name
    // "updated 5 minutes ago", from the age in seconds.
    std::string (*UpdatedAgo)(std::int64_t seconds);
};

extern const PageTexts kEnglishTexts;
extern const PageTexts kRussianTexts;

inline const PageTexts& TextsOf(PageLanguage language) {
    return language == PageLanguage::Russian ? kRussianTexts : kEnglishTexts;
}

// A word of the texts as a string, to join with others: "<h1>" + Str(texts.Today).
inline std::string Str(std::string_view word) {
    return std::string(word);
}

} // namespace nimbora::feeds
