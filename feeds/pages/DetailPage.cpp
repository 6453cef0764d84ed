/*
 * Turns a page request and the held forecast into a complete HTML page with its status.
 * RenderDetailPage first sorts out the cases that have nothing to show, which ShortPage answers,
 * and then gathers request, converted forecast, clock, texts and time into one PageContext.
 * PageTitle and BodyOf read only from that context, and BodyOf picks the cards and the number of
 * days by page kind.
 */
#include "feeds/pages/DetailPage.h"

#include "base/text/MarkupText.h"
#include "feeds/pages/PageFormat.h"
#include "feeds/pages/PageParts.h"
#include "feeds/pages/PageTexts.h"
#include "feeds/pages/PageUnits.h"
#include "feeds/pages/WeatherSpan.h"
#include "feeds/zone/ZoneClock.h"

namespace nimbora::feeds {
namespace {

constexpr int kNoDataReloadSeconds = 60;

// The heading serves as both the document title and the visible h1. extra is markup, so a caller
// must escape outside text before putting it there, as RenderDetailPage does with the town's name.
std::string ShortPage(const PageTexts& texts, std::string_view heading, std::string_view text,
                      std::string_view extra, int refreshSeconds) {
    const std::string body = "<section class=\"card short\"><h1>" + Str(heading) + "</h1><p>" +
                             Str(text) + "</p>" + Str(extra) + "</section>\n";
    return Document(texts, heading, "status", body, refreshSeconds);
}

std::string PageTitle(const PageContext& page) {
    const std::string& name = page.Forecast.Town.Name;
    // A forecast may come without a town name; the title then shows the town id instead. A name is
    // outside text and is escaped here.
    const std::string town = name.empty() ? WithNumber(page.Texts.TownNumber, page.Request.TownId)
                                          : text::EscapeHtml(name);
    // Indexed by the enum's value, so KindNames must keep the order of DetailKind.
    return Str(page.Texts.WeatherIn) + town + " \xC2\xB7 " +
           Str(page.Texts.KindNames[static_cast<std::size_t>(page.Request.Kind)]);
}

std::string BodyOf(const PageContext& page) {
    // Four periods: the first is the current one with its own card, which leaves up to three for
    // the coming ones.
    const auto periods = PeriodsFrom(page.Forecast, page.Clock, page.Now, 4);
    // A view into periods, which must outlive it. With no periods the offset is 0, since a subspan
    // from 1 of an empty span is undefined.
    const std::span<const WeatherSpan> coming =
        std::span<const WeatherSpan>(periods).subspan(periods.empty() ? 0 : 1);
    const auto hours = HoursFrom(page.Forecast, page.Now, 24);
    std::string body = TownHeading(page) + Navigation(page.Request, page.Texts);
    if (!periods.empty()) {
        body += CurrentPeriod(page, periods.front());
    }
    // The heading is given the number of days actually found, not the number asked for, so it
    // agrees with the rows beneath it.
    const auto daysHeading = [&](std::size_t count) { return page.Texts.DaysHeading(count); };
    switch (page.Request.Kind) {
    case DetailKind::Compact: {
        body += ComingPeriods(page, coming);
        const auto days = DaysFrom(page.Forecast, page.Clock, page.Now, 3);
        body += DayRows(page, days, daysHeading(days.size()));
        break;
    }
    case DetailKind::Town: {
        body += ComingPeriods(page, coming);
        body += HourlyCard(page, hours, false);
        const auto days = DaysFrom(page.Forecast, page.Clock, page.Now, 3);
        body += DayRows(page, days, daysHeading(days.size()));
        break;
    }
    case DetailKind::FiveDays:
    case DetailKind::SevenDays: {
        const int count = page.Request.Kind == DetailKind::FiveDays ? 5 : 7;
        const auto days = DaysFrom(page.Forecast, page.Clock, page.Now, count);
        body += DailyChart(page, days);
        body += DayRows(page, days, daysHeading(days.size()));
        break;
    }
    case DetailKind::Mobile: {
        body += HourlyCard(page, hours, true);
        // Ten is an upper wish: the Open-Meteo provider asks for eight days, and the heading
        // follows what DaysFrom returns.
        const auto days = DaysFrom(page.Forecast, page.Clock, page.Now, 10);
        body += DayRows(page, days, daysHeading(days.size()));
        break;
    }
    }
    return body + Credit(page.Forecast, page.Texts);
}

std::string_view BodyClass(DetailKind kind) {
    switch (kind) {
    case DetailKind::Compact:
        return "compact";
    case DetailKind::Mobile:
        return "narrow";
    // Town, FiveDays and SevenDays share the wide layout; a new kind would get it too unless it is
    // given a case.
    default:
        return "wide";
    }
}

} // namespace

HtmlPage RenderDetailPage(const DetailRequest& request, const HourlyForecast* forecast, bool known,
                          std::int64_t now) {
    const PageTexts& texts = TextsOf(request.Language);
    // Tested before the forecast, so an unknown town gets 404 even if a forecast is passed with
    // it.
    if (!known) {
        return {404, ShortPage(texts, texts.UnknownTownTitle, texts.UnknownTownText, "", 0)};
    }
    // Everything below dereferences forecast, so the null case must leave here. The page reloads
    // after a minute, by when data may have come.
    if (!forecast) {
        return {200,
                ShortPage(texts, texts.NoDataTitle, texts.NoDataText, "", kNoDataReloadSeconds)};
    }
    // A forecast can be held and yet have no hours left from now on. One hour is enough to tell;
    // without any, the cards would have nothing to show, so a short page names the town and
    // reloads.
    if (HoursFrom(*forecast, now, 1).empty()) {
        const std::string name =
            "<p class=\"muted\">" + text::EscapeHtml(forecast->Town.Name) + "</p>";
        return {200,
                ShortPage(texts, texts.NoDataTitle, texts.NoHoursText, name, kNoDataReloadSeconds)};
    }
    const ZoneClock clock(forecast->Town.TimeZone, forecast->UtcOffsetSeconds);
    // The conversion yields a separate forecast and leaves the held one as it is. Cards and charts
    // therefore get values already in the requested units.
    const HourlyForecast inUnits = ForecastInUnits(*forecast, request.Units);
    const PageContext page{request, inUnits, clock, texts, now};
    return {200, Document(texts, PageTitle(page), BodyClass(request.Kind), BodyOf(page))};
}

HtmlPage RenderNotFoundPage(PageLanguage language) {
    const PageTexts& texts = TextsOf(language);
    return {404, ShortPage(texts, texts.NotFoundTitle, texts.NotFoundText, "", 0)};
}

} // namespace nimbora::feeds
