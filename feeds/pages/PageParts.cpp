/*
 * Builds the HTML fragments of the weather detail pages as strings, from a forecast, a clock, a
 * set of texts and the request. The larger functions take a PageContext and read it without
 * changing it, so they can run in any order; Document comes last, because it wraps a finished
 * body. Small helpers turn one value into text with its unit and put an en dash where an optional
 * value is missing. Sky, unit, kind and period enums or numbers serve as indexes into the arrays
 * of PageTexts, so those arrays must keep the order of the values that index them.
 */
#include "feeds/pages/PageParts.h"

#include "base/text/MarkupText.h"
#include "feeds/pages/PageFormat.h"
#include "feeds/pages/PageStyle.h"
#include "feeds/pages/PageUnits.h"
#include "feeds/pages/SkyIcons.h"
#include "feeds/pages/SunPosition.h"
#include "feeds/pages/SvgChart.h"

#include <cmath>

namespace nimbora::feeds {
namespace {

// The cast has no range check, so a new Sky value needs its word in Skies of each language before
// it may reach this point.
std::string SkyWord(Sky sky, const PageTexts& texts) {
    return Str(texts.Skies[static_cast<std::size_t>(sky)]);
}

Sky SkyOfSpan(const WeatherSpan& span) {
    return SkyOf(span.WeatherCode, span.CloudCover);
}

// An hour is drawn by night when the sun is down at its middle.
bool NightHour(const TownInfo& town, std::int64_t hourStart) {
    return !SunIsUp(town.Latitude, town.Longitude, hourStart + 1800);
}

// A period is drawn by night when the sun is down at its middle (3, 9, 15 or 21 h).
bool NightPeriod(const TownInfo& town, const WeatherSpan& period) {
    // Period counts six-hour blocks from local midnight, so its middle lies at Period * 6 + 3
    // hours. Subtracting the start hour gives the distance from StartTime: period 2 starting at 12
    // gives 15 - 12 = 3 hours. A span that starts late in its block, say at 17, gives -2 hours and
    // still lands on 15 h.
    const std::int64_t middle = (period.Period * 6 + 3 - period.Start.Hour) * 3600;
    return !SunIsUp(town.Latitude, town.Longitude, period.StartTime + middle);
}

// "NW 5 m/s" with an arrow that points where the wind blows; the speed is in the page's unit.
std::string WindText(const WeatherSpan& span, const PageTexts& texts, WindUnit unit) {
    // No wind value gives an en dash, which keeps "unknown" apart from the word for calm below.
    if (!span.WindMax) {
        return "\xE2\x80\x93";
    }
    // Rounding comes before the test for calm, so 0.4 reads as calm and 0.5 as 1. The speed is
    // already in the page's unit, so the same light wind can be calm in m/s and 1 in km/h.
    const long long speed = std::llround(*span.WindMax);
    if (speed == 0) {
        return Str(texts.Calm);
    }
    std::string s;
    if (span.WindSector) {
        // The sector says where the wind comes from, while the arrow, drawn pointing up, must show
        // where it goes; hence the half turn. Sector 7 (NW) gives 7 * 45 + 180 = 495, and 495 %
        // 360 = 135, which points south-east.
        const int toward = (*span.WindSector * 45 + 180) % 360;
        s += "<svg width=\"14\" height=\"14\" viewBox=\"0 0 16 16\" aria-hidden=\"true\"><path "
             "class=\"arrow\" transform=\"rotate(" +
             std::to_string(toward) + " 8 8)\" d=\"M8 1l5 13-5-3-5 3z\"/></svg>";
        s += Str(texts.WindSectors[static_cast<std::size_t>(*span.WindSector)]) + " ";
    }
    return s + std::to_string(speed) + " " + Str(texts.WindUnits[static_cast<std::size_t>(unit)]);
}

// Amounts below 0.05 would round to zero at one decimal, so they are written as a plain "0".
// HourlyCard and DailyChart use the same 0.05 to decide whether to show an amount at all; keep the
// three in step.
std::string PrecipitationText(std::optional<double> mm, const PageTexts& texts) {
    if (!mm) {
        return "\xE2\x80\x93";
    }
    return (*mm < 0.05 ? "0" : DecimalText(*mm, 1, texts)) + " " + Str(texts.Millimetres);
}

std::string PressureText(std::optional<double> hpa, const PageTexts& texts, PressureUnit unit) {
    if (!hpa) {
        return "\xE2\x80\x93";
    }
    // Pressure arrives in hPa whatever the request asks for, unlike temperatures and wind speeds,
    // so it is converted here. The number comes back as text, and the loop swaps its point for the
    // language's decimal mark.
    std::string number = PressureInUnit(*hpa, unit);
    for (char& c : number) {
        c = c == '.' ? texts.DecimalMark : c;
    }
    return number + " " + Str(texts.PressureUnits[static_cast<std::size_t>(unit)]);
}

// The unit systems people read, each a link to the same page in them: the feed's, most of
// Europe's, the United Kingdom's and the United States'.
constexpr TUnits kUnitSystems[] = {
    {TempUnit::Celsius, WindUnit::MetresPerSecond, PressureUnit::MillimetresOfMercury},
    {TempUnit::Celsius, WindUnit::KilometresPerHour, PressureUnit::Hectopascals},
    {TempUnit::Celsius, WindUnit::MilesPerHour, PressureUnit::Hectopascals},
    {TempUnit::Fahrenheit, WindUnit::MilesPerHour, PressureUnit::InchesOfMercury},
};

// Renders one link for each entry of kUnitSystems. The current mark needs the whole triple to
// equal the request's units, so a request with some other mix gets the links but none of them
// marked.
std::string UnitsNavigation(const DetailRequest& request, const PageTexts& texts) {
    std::string nav = "<nav class=\"units\" aria-label=\"" + Str(texts.UnitsName) + "\">";
    for (const TUnits& units : kUnitSystems) {
        // Changing a copy keeps the town, the kind of page and the language in the link, so
        // switching units leaves the reader on the same page.
        DetailRequest other = request;
        other.Units = units;
        nav += "<a href=\"" + DetailAddressOf(other) + "\"" +
               (units == request.Units ? " aria-current=\"page\"" : "") + ">" +
               (units.Temp == TempUnit::Fahrenheit ? "°F" : "°C") + " \xC2\xB7 " +
               Str(texts.WindUnits[static_cast<std::size_t>(units.Wind)]) + " \xC2\xB7 " +
               Str(texts.PressureUnits[static_cast<std::size_t>(units.Pressure)]) + "</a>";
    }
    return nav + "</nav>\n";
}

std::string PercentText(std::optional<double> value) {
    return value ? std::to_string(std::llround(*value)) + "%" : "\xE2\x80\x93";
}

// The sign becomes a hemisphere letter: -33.87 with N and S reads "33.87° S". Zero takes the
// positive letter. A no-break space keeps the letter on the line of its number.
std::string Coordinate(double value, std::string_view positive, std::string_view negative,
                       const PageTexts& texts) {
    return DecimalText(std::fabs(value), 2, texts) + "°\xC2\xA0" +
           Str(value < 0 ? negative : positive);
}

// "Today", "Tomorrow", or the weekday, for a local day.
std::string DayName(const LocalTime& day, const PageContext& page) {
    // Days are compared by DayNumber in the town's own time, not by elapsed seconds, so "tomorrow"
    // begins at local midnight. Other days, past ones included, get their weekday; Weekday runs
    // from 1 for Monday, hence the - 1.
    const std::int64_t today = page.Clock.At(page.Now).DayNumber;
    if (day.DayNumber == today) {
        return Str(page.Texts.Today);
    }
    if (day.DayNumber == today + 1) {
        return Str(page.Texts.Tomorrow);
    }
    return Str(page.Texts.DayNames[static_cast<std::size_t>(day.Weekday - 1)]);
}

std::string Legend(const PageTexts& texts, bool felt) {
    std::string s = "<p class=\"legend\"><span class=\"temp\" style=\"--c:var(--temp)\">" +
                    Str(texts.Legend[0]) + "</span>";
    if (felt) {
        s += "<span class=\"felt\" style=\"--c:var(--felt)\">" + Str(texts.Legend[1]) + "</span>";
    }
    return s + "<span class=\"rain\">" + Str(texts.Legend[2]) + "</span></p>";
}

} // namespace

// Title, body class and body go in exactly as given, so callers must have escaped any outside text
// in them already.
std::string Document(const PageTexts& texts, std::string_view title, std::string_view bodyClass,
                     std::string_view body, int refreshSeconds) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"" + Str(texts.HtmlLang) + "\">\n<head>\n";
    html += "<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<meta name=\"color-scheme\" content=\"light dark\">\n";
    // Even a text that escaped escaping could run nothing and fetch nothing.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; img-src data:\">\n";
    // Zero or a negative number leaves the tag out, and the page then stays as loaded.
    if (refreshSeconds > 0) {
        html +=
            "<meta http-equiv=\"refresh\" content=\"" + std::to_string(refreshSeconds) + "\">\n";
    }
    // The inline style element and the style attributes in the legends work only because the
    // policy above allows 'unsafe-inline' for styles. An external style sheet would be blocked by
    // it.
    html += "<title>" + Str(title) + "</title>\n<style>" + Str(kPageStyle) + "</style>\n";
    html += "</head>\n<body class=\"" + Str(bodyClass) + "\">\n<main>\n";
    html += body;
    html += "</main>\n</body>\n</html>\n";
    return html;
}

std::string TownHeading(const PageContext& page) {
    const TownInfo& town = page.Forecast.Town;
    const PageTexts& texts = page.Texts;
    std::string place;
    // Joins whichever of the two are present, with a comma only between them: both give "Region,
    // Country", one gives just itself, and none leaves place empty, which also drops the dot
    // before the coordinates.
    for (const std::string* part : {&town.Region, &town.Country}) {
        if (!part->empty()) {
            place += (place.empty() ? "" : ", ") + text::EscapeHtml(*part);
        }
    }
    place += (place.empty() ? "" : " \xC2\xB7 ") +
             Coordinate(town.Latitude, texts.Hemispheres[0], texts.Hemispheres[1], texts) + ", " +
             Coordinate(town.Longitude, texts.Hemispheres[2], texts.Hemispheres[3], texts);

    const LocalTime fetched = page.Clock.At(page.Forecast.FetchedAt);
    const LocalTime now = page.Clock.At(page.Now);
    std::string stamp = ClockText(fetched);
    // The date is added only when the data came on another local day than the page's. Fetched at
    // 23:50 on 18 December and viewed at 00:10, the stamp reads "18 December, 23:50"; ten minutes
    // earlier it would have been just the time.
    if (fetched.DayNumber != now.DayNumber) {
        stamp = std::to_string(fetched.Day) + " " +
                Str(texts.Months[static_cast<std::size_t>(fetched.Month - 1)]) + ", " + stamp;
    }
    stamp = Str(texts.ForecastFrom) + " " + stamp;
    // A fetch time ahead of Now would give a negative age, so it is held at zero.
    stamp += " (" + Str(texts.LocalTimeNote) + ") \xC2\xB7 " +
             texts.UpdatedAgo(std::max<std::int64_t>(0, page.Now - page.Forecast.FetchedAt));

    // Without a name the heading falls back to the town's number from the request, as in "Town
    // 42". Only the name from the forecast needs escaping.
    std::string name = town.Name.empty() ? WithNumber(texts.TownNumber, page.Request.TownId)
                                         : text::EscapeHtml(town.Name);
    return "<header class=\"top\"><div><h1>" + name + "</h1><p class=\"place\">" + place +
           "</p></div><p class=\"stamp\">" + stamp + "</p></header>\n";
}

// Links are made by copying the request and changing one field, so the units and the other choices
// survive a click. The row of kinds ends with the language link, and UnitsNavigation adds a second
// nav below it.
std::string Navigation(const DetailRequest& request, const PageTexts& texts) {
    std::string nav = "<nav>";
    for (const DetailKind kind : kAllDetailKinds) {
        DetailRequest other = request;
        other.Kind = kind;
        nav += "<a href=\"" + DetailAddressOf(other) + "\"" +
               (kind == request.Kind ? " aria-current=\"page\"" : "") + ">" +
               Str(texts.KindNames[static_cast<std::size_t>(kind)]) + "</a>";
    }
    // A fresh copy of the request, so the language link leads to the current kind and not to the
    // last one of the loop.
    DetailRequest other = request;
    other.Language =
        request.Language == PageLanguage::Russian ? PageLanguage::English : PageLanguage::Russian;
    nav += "<a class=\"lang\" href=\"" + DetailAddressOf(other) + "\">" + Str(texts.OtherLanguage) +
           "</a></nav>\n";
    return nav + UnitsNavigation(request, texts);
}

namespace {

// "08:58, 15:57" for today in the town, or that the sun stays down or up.
std::string SunText(const PageContext& page) {
    const TownInfo& town = page.Forecast.Town;
    const LocalTime now = page.Clock.At(page.Now);
    // Local midnight is found by stepping back from Now: at 14:05:30 it takes off 30 seconds, 14
    // hours and 5 minutes. The sun is then searched over the 86400 seconds from there.
    const std::int64_t midnight = page.Now - page.Now % 60 - now.Hour * 3600 - now.Minute * 60;
    const SunTimes sun = SunTimesBetween(town.Latitude, town.Longitude, midnight, midnight + 86400);
    // With neither event in the day the sun stays on one side of the horizon, so its state at
    // midnight holds for the whole day and picks polar day or night. If only one event is missing,
    // the lambda below writes a dash in its place.
    if (!sun.Rise && !sun.Set) {
        return Str(sun.UpAtStart ? page.Texts.PolarDay : page.Texts.PolarNight);
    }
    const auto clock = [&](const std::optional<std::int64_t>& t) {
        return t ? ClockText(page.Clock.At(*t)) : std::string("\xE2\x80\x93");
    };
    return clock(sun.Rise) + ", " + clock(sun.Set);
}

} // namespace

// Expects the period that contains Now, since it is labelled "Now" and shown beside today's sun
// times. The sky's word is used twice, for the icon and as visible text, so the two agree.
std::string CurrentPeriod(const PageContext& page, const WeatherSpan& period) {
    const PageTexts& texts = page.Texts;
    const Sky sky = SkyOfSpan(period);
    const std::string word = SkyWord(sky, texts);
    std::string s = "<section class=\"card now\"><div class=\"now-main\">";
    s += SkyIcon(sky, NightPeriod(page.Forecast.Town, period), 96, word);
    s += "<div><p class=\"label\">" + Str(texts.Now) + " \xC2\xB7 " +
         Str(texts.Periods[static_cast<std::size_t>(period.Period)]) + ", " +
         LongDateText(period.Start, texts) + "</p>";
    s += "<p class=\"big\">" +
         DegreeRangeText(period.TemperatureMin, period.TemperatureMax, texts) + "</p>";
    s += "<p class=\"sky-text\">" + word + "</p>";
    s += "<p class=\"felt\">" + Str(texts.FeelsLike) + " " +
         DegreeRangeText(period.FeltMin, period.FeltMax, texts) + "</p></div></div>";
    s += "<dl class=\"facts\">";
    s += "<div><dt>" + Str(texts.Wind) + "</dt><dd class=\"wind\">" +
         WindText(period, texts, page.Request.Units.Wind) + "</dd></div>";
    s += "<div><dt>" + Str(texts.Pressure) + "</dt><dd>" +
         PressureText(period.PressureMaxHpa, texts, page.Request.Units.Pressure) + "</dd></div>";
    s += "<div><dt>" + Str(texts.Humidity) + "</dt><dd>" + PercentText(period.Humidity) +
         "</dd></div>";
    s += "<div><dt>" + Str(texts.Precipitation) + "</dt><dd>" +
         PrecipitationText(period.Precipitation, texts);
    // The chance is left out when it is unknown or zero, so the amount stands alone instead of
    // being followed by a dash or "0%".
    if (period.PrecipitationChance && *period.PrecipitationChance > 0) {
        s += " \xC2\xB7 " + PercentText(period.PrecipitationChance);
    }
    s += "</dd></div>";
    s += "<div><dt>" + Str(texts.SunriseSunset) + "</dt><dd>" + SunText(page) + "</dd></div>";
    s += "</dl></section>\n";
    return s;
}

// Makes one card per span, in the order given. The style sheet lays them out in three columns, so
// a fourth card would wrap to a second row.
std::string ComingPeriods(const PageContext& page, std::span<const WeatherSpan> periods) {
    const PageTexts& texts = page.Texts;
    std::string s = "<section class=\"periods\">";
    for (const auto& p : periods) {
        const Sky sky = SkyOfSpan(p);
        const std::string word = SkyWord(sky, texts);
        s += "<div class=\"card period\"><p class=\"name\">" +
             Str(texts.Periods[static_cast<std::size_t>(p.Period)]) + "</p>";
        s += "<p class=\"muted\">" + ShortDateText(p.Start, texts) + "</p>";
        s += SkyIcon(sky, NightPeriod(page.Forecast.Town, p), 52, word);
        s +=
            "<p class=\"t\">" + DegreeRangeText(p.TemperatureMin, p.TemperatureMax, texts) + "</p>";
        s += "<p class=\"muted\">" + word + "</p>";
        s += "<p class=\"wind\">" + WindText(p, texts, page.Request.Units.Wind) + "</p></div>";
    }
    s += "</section>\n";
    return s;
}

std::string HourlyCard(const PageContext& page, std::span<const HourlySample> hours, bool narrow) {
    const PageTexts& texts = page.Texts;
    ChartContent chart;
    if (narrow) {
        chart.Width = 380;
        chart.Height = 230;
    }
    chart.Title = Str(texts.NextHours);
    ChartLine temperature{.Values = {}, .Class = "temp"};
    ChartLine felt{.Values = {}, .Class = "felt"};
    // Chart labels follow the clock: only local hours divisible by this number get one, so a wide
    // chart starting at 14 is labelled at 15, 18, 21 and so on.
    const int every = narrow ? 6 : 3;
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const HourlySample& h = hours[i];
        const LocalTime t = page.Clock.At(h.Time);
        temperature.Values.push_back(h.Temperature);
        felt.Values.push_back(h.ApparentTemperature);
        chart.Bars.push_back(h.Precipitation);
        // An hour without a label still pushes an empty string, because values, bars, labels and
        // titles are matched by position and must stay the same length.
        chart.SlotLabels.push_back(t.Hour % every == 0 ? ClockText(t) : "");
        // The weekday stands under the first hour and again at midnight, where the day changes.
        chart.SlotSubLabels.push_back(
            t.Hour == 0 || i == 0
                ? Str(texts.WeekdaysShort[static_cast<std::size_t>(t.Weekday - 1)])
                : "");
        chart.SlotTitles.push_back(ClockText(t) + " \xC2\xB7 " + DegreesText(h.Temperature, texts) +
                                   " \xC2\xB7 " + Str(texts.FeelsLike) + " " +
                                   DegreesText(h.ApparentTemperature, texts) + " \xC2\xB7 " +
                                   PrecipitationText(h.Precipitation, texts));
    }
    chart.Lines = {felt, temperature};
    std::string s = "<section class=\"card\"><h2>" + Str(texts.NextHours) + "</h2>" +
                    RenderChart(chart, texts) + Legend(texts, true) + "<ol class=\"hours\">";
    // The strip steps by position and not by the clock, so it starts at the first hour given: from
    // 14 it shows 14, 17, 20. For 24 hours that makes 8 items, or 12 on a narrow page.
    const std::size_t step = narrow ? 2 : 3;
    for (std::size_t i = 0; i < hours.size(); i += step) {
        const HourlySample& h = hours[i];
        const LocalTime t = page.Clock.At(h.Time);
        const Sky sky = SkyOf(h.WeatherCode, h.CloudCover);
        s += "<li><div class=\"h\">" + ClockText(t) + "</div>" +
             SkyIcon(sky, NightHour(page.Forecast.Town, h.Time), 36, SkyWord(sky, texts)) +
             "<div class=\"t\">" + DegreesText(h.Temperature, texts) + "</div><div class=\"p\">";
        // Dry hours leave the cell empty instead of repeating "0 mm"; the div itself stays, so the
        // items keep the same structure.
        if (h.Precipitation && *h.Precipitation >= 0.05) {
            s += PrecipitationText(h.Precipitation, texts);
        }
        s += "</div></li>";
    }
    return s + "</ol></section>\n";
}

// Writes the heading as it is given, so it must be ready for HTML. An empty span yields the card
// with an empty list.
std::string DayRows(const PageContext& page, std::span<const WeatherSpan> days,
                    std::string_view heading) {
    const PageTexts& texts = page.Texts;
    std::string s = "<section class=\"card\"><h2>" + Str(heading) + "</h2><ol class=\"days\">";
    for (const auto& d : days) {
        const Sky sky = SkyOfSpan(d);
        const std::string word = SkyWord(sky, texts);
        s += "<li class=\"day\"><span class=\"date\"><b>" + DayName(d.Start, page) + "</b><span>" +
             std::to_string(d.Start.Day) + " " +
             Str(texts.Months[static_cast<std::size_t>(d.Start.Month - 1)]) + "</span></span>";
        // A row stands for a whole day, so its icon is the daytime one and the sun's position is
        // not asked.
        s += SkyIcon(sky, false, 40, word);
        s += "<span class=\"sky\">" + word + "</span>";
        s += "<span class=\"temps\"><span class=\"hi\">" + DegreesText(d.TemperatureMax, texts) +
             "</span><span class=\"lo\">" + DegreesText(d.TemperatureMin, texts) + "</span></span>";
        s += "<span class=\"wind\">" + WindText(d, texts, page.Request.Units.Wind) + "</span>";
        s += "<span class=\"rain\">" + PrecipitationText(d.Precipitation, texts) + "</span></li>";
    }
    return s + "</ol></section>\n";
}

// Draws one slot per day, with the highs and lows as two lines and precipitation as bars. The
// amount is printed under a day only from 0.05 up, and an empty string holds the place of drier
// days.
std::string DailyChart(const PageContext& page, std::span<const WeatherSpan> days) {
    const PageTexts& texts = page.Texts;
    ChartContent chart;
    chart.Height = 280;
    chart.Title = Str(texts.ChartDays);
    ChartLine high{.Values = {}, .Class = "max", .Dots = true};
    ChartLine low{.Values = {}, .Class = "min", .Dots = true, .LabelsBelow = true};
    for (const auto& d : days) {
        high.Values.push_back(d.TemperatureMax);
        low.Values.push_back(d.TemperatureMin);
        chart.Bars.push_back(d.Precipitation);
        chart.SlotLabels.push_back(ShortDateText(d.Start, texts));
        chart.SlotSubLabels.push_back(d.Precipitation && *d.Precipitation >= 0.05
                                          ? PrecipitationText(d.Precipitation, texts)
                                          : "");
        chart.SlotTitles.push_back(LongDateText(d.Start, texts) + " \xC2\xB7 " +
                                   DegreeRangeText(d.TemperatureMin, d.TemperatureMax, texts) +
                                   " \xC2\xB7 " + PrecipitationText(d.Precipitation, texts));
    }
    chart.Lines = {high, low};
    // The band lies between the lines at places 0 and 1 of Lines, the highs and the lows; reorder
    // Lines and these must follow.
    chart.BandBetween[0] = 0;
    chart.BandBetween[1] = 1;
    std::string s =
        "<section class=\"card\"><h2>" + Str(texts.ChartDays) + "</h2>" + RenderChart(chart, texts);
    s += "<p class=\"legend\"><span style=\"--c:var(--max)\">" + Str(texts.DayMax) +
         "</span><span style=\"--c:var(--min)\">" + Str(texts.DayMin) +
         "</span><span class=\"rain\">" + Str(texts.Legend[2]) + "</span></p></section>\n";
    return s;
}

std::string Credit(const HourlyForecast& forecast, const PageTexts& texts) {
    // An empty provider gets a default that carries the licence tag, so it goes through the same
    // steps as a provider that was filled in.
    std::string provider = forecast.Provider.empty() ? "Open-Meteo (CC BY 4.0)" : forecast.Provider;
    std::string licence;
    const std::string tag = " (CC BY 4.0)";
    // The tag is cut off the name so that the licence appears once, as a link: "Open-Meteo (CC BY
    // 4.0)" becomes "Open-Meteo" followed by the linked licence. The match is exact and only at
    // the end; a name without the tag gets no licence note.
    if (provider.ends_with(tag)) {
        provider.resize(provider.size() - tag.size());
        licence = " (" + Str(texts.Licence) +
                  " <a href=\"https://creativecommons.org/licenses/by/4.0/\">CC BY 4.0</a>)";
    }
    // Only a web address becomes a link; anything else the provider's record holds stays text.
    const std::string& url = forecast.ProviderUrl;
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    // Escaping covers the provider's name before any markup is put around it. The licence part is
    // already HTML and is therefore joined on afterwards.
    std::string name = text::EscapeHtml(provider);
    if (web) {
        name = "<a href=\"" + text::EscapeHtml(url) + "\">" + name + "</a>";
    }
    return "<footer>" + Str(texts.DataBy) + " " + name + licence + "</footer>\n";
}

} // namespace nimbora::feeds
