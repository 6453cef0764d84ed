// The English words of the detail pages.

#include "feeds/pages/PageTexts.h"

namespace nimbora::feeds {
namespace {

// Only exactly 1 takes the singular: "1 hour", but "0 hours" and "2 hours".
std::string Count(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Integer division rounds the age down at each step, so 119 seconds read as 1 minute.
std::string UpdatedAgoEnglish(std::int64_t seconds) {
    if (seconds < 60) {
        return "updated just now";
    }
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) {
        return "updated " + Count(minutes, "minute", "minutes") + " ago";
    }
    const std::int64_t hours = minutes / 60;
    // Hours run up to 47 before days take over, so the first age given in days is "2 days": 200000
    // seconds make 3333 minutes, then 55 hours, then 2 days.
    if (hours < 48) {
        return "updated " + Count(hours, "hour", "hours") + " ago";
    }
    return "updated " + Count(hours / 24, "day", "days") + " ago";
}

// A single day is named instead of counted; 5 gives "5-day forecast".
std::string DaysHeadingEnglish(std::size_t days) {
    return days == 1 ? "Today" : std::to_string(days) + "-day forecast";
}

} // namespace

// Designated initializers must follow the order in which PageTexts declares its fields. A field
// left out compiles silently as an empty word or, for DaysHeading and UpdatedAgo, a null function
// pointer that would fail when called, so add new fields here as well. Array entries are found by
// position, never by name: KindNames follows DetailKind, Skies follows Sky, and Hemispheres must
// stay north, south, east, west for TownHeading. A short array also compiles and leaves its last
// words empty. TownNumber keeps its %d, the place where WithNumber puts the town's number.
const PageTexts kEnglishTexts = {
    .HtmlLang = "en",
    .WeatherIn = "Weather in ",
    .KindNames = {"Compact", "Today", "5 days", "7 days", "Mobile"},
    .WeekdaysShort = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
    .Weekdays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    .DayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    .Months = {"January", "February", "March", "April", "May", "June", "July", "August",
               "September", "October", "November", "December"},
    .Periods = {"Night", "Morning", "Afternoon", "Evening"},
    .WindSectors = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"},
    .Skies = {"Clear", "Mainly clear", "Partly cloudy", "Overcast", "Fog", "Drizzle", "Rain",
              "Freezing rain", "Snow", "Rain showers", "Snow showers", "Thunderstorm", "No data"},
    .Today = "Today",
    .Tomorrow = "Tomorrow",
    .Now = "Now",
    .FeelsLike = "Feels like",
    .Wind = "Wind",
    .Pressure = "Pressure",
    .Humidity = "Humidity",
    .Precipitation = "Precipitation",
    .Temperature = "Temperature",
    .Calm = "calm",
    .SunriseSunset = "Sunrise, sunset",
    .PolarNight = "polar night",
    .PolarDay = "polar day",
    .NextHours = "Next 24 hours",
    .DaysHeading = DaysHeadingEnglish,
    .ChartDays = "Temperature and precipitation by day",
    .Legend = {"temperature", "feels like", "precipitation"},
    .DayMax = "max",
    .DayMin = "min",
    .WindUnits = {"m/s", "km/h", "mph", "kn"},
    .PressureUnits = {"mm Hg", "hPa", "inHg"},
    .Millimetres = "mm",
    .DecimalMark = '.',
    .PlusSign = false,
    .DataBy = "Weather data by",
    .Licence = "licence",
    .ForecastFrom = "Forecast from",
    .LocalTimeNote = "local time",
    .NoDataTitle = "No forecast yet",
    .NoDataText = "The service has not received a forecast for this town yet. This page "
                  "reloads itself in a minute.",
    .NoHoursText = "The forecast the service holds has no hours from now on.",
    .UnknownTownTitle = "Unknown town",
    .UnknownTownText = "The service knows no town with this number.",
    .NotFoundTitle = "Page not found",
    .NotFoundText = "There is no page at this address.",
    .Hemispheres = {"N", "S", "E", "W"},
    .OtherLanguage = "Русский",
    .UnitsName = "Units",
    .TownNumber = "Town %d",
    .UpdatedAgo = UpdatedAgoEnglish,
};

} // namespace nimbora::feeds
