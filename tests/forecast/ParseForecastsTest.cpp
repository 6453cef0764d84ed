/*
 * Checks the feed reader from the whole document down to the rule that picks icon and condition.
 * Documents are put together with the feed builder or read from a sample, parsed into a
 * TForecasts, and compared with values written out by hand. In the sample test and the odd-element
 * test the literal reader parses the same input, and whole structures are compared, so a
 * difference in a field that is not named still shows. Several tests parse twice into one object,
 * because what a parse leaves untouched is part of its contract.
 */
#include "forecast/ParseForecasts.h"
#include "forecast/ResolveCondition.h"
#include "tests/forecast/FeedBuilder.h"
#include "tests/forecast/LiteralTagReader.h"
#include "tests/support/Files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace nimbora {
namespace {

using test::ForecastElement;
using test::PeriodFields;
using test::TownElement;
using test::Wrap;

// NIMBORA_SAMPLES_DIR must be defined by the build as a string literal naming the samples
// directory.
std::string ReadSample(const char* name) {
    return test::ReadFile(std::string(NIMBORA_SAMPLES_DIR) + "/" + name);
}

// The other fields keep the builder's defaults, so the hour is what identifies a period in the
// checks.
PeriodFields Period(int tod, int hour) {
    PeriodFields p;
    p.Tod = tod;
    p.Hour = hour;
    return p;
}

// The time of day equals the index here, so the night reference (0) belongs to the first period
// and the day reference (2) to the third.
std::string FourPeriods() {
    return ForecastElement(Period(0, 3)) + ForecastElement(Period(1, 9)) +
           ForecastElement(Period(2, 15)) + ForecastElement(Period(3, 21));
}

// This is what a period looks like when no attribute can be read. Icon and Condition are left at
// their defaults because they are derived, not read. A new field that is read from an attribute
// has to join this list.
TForecast AllMinusOne() {
    TForecast p;
    for (std::int32_t* f :
         {&p.Day, &p.Month, &p.Year, &p.Hour, &p.Weekday, &p.Tod, &p.Cloudiness, &p.Precipitation,
          &p.RPower, &p.SPower, &p.PressureMax, &p.PressureMin, &p.TemperatureMax,
          &p.TemperatureMin, &p.WindMax, &p.WindMin, &p.WindDirection, &p.RelWet}) {
        *f = -1;
    }
    return p;
}

TEST(ParseForecasts, ReadsTheSampleFeed) {
    const std::string text = ReadSample("forecast-ru.xml");
    ASSERT_FALSE(text.empty());
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(text, 46374.5, f));
    // Town keeps the encoded text exactly as the attribute holds it.
    EXPECT_EQ(f.Town, "%CC%EE%F1%EA%E2%E0");
    EXPECT_EQ(f.DayPeriod, 2);
    EXPECT_EQ(f.NightPeriod, 0);
    EXPECT_EQ(f.Loaded, 46374.5);
    const TForecast& p = f.Periods[1];
    // The last two values are not in the feed: precipitation 6 with cloudiness 3 resolves to icon
    // 7 and condition 6.
    const TForecast expected{18,  12,  2026, 9,  6, 1, 3, 6,  0, 1,
                             745, 743, -4,   -6, 5, 3, 7, 91, 7, 6};
    EXPECT_EQ(p, expected);
    EXPECT_EQ(f.DayForecast(), &f.Periods[2]);
    EXPECT_EQ(f.NightForecast(), &f.Periods[0]);

    TForecasts slow;
    ASSERT_TRUE(literal::ParseForecasts(text, 46374.5, slow));
    EXPECT_EQ(f, slow);
}

TEST(ParseForecasts, EmptyTextWritesOnlyTheTown) {
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(Wrap(TownElement(R"( sname="A")", FourPeriods())), 7, f));
    const TForecasts before = f;
    EXPECT_FALSE(ParseForecasts("", 9, f));
    EXPECT_EQ(f.Town, "");
    EXPECT_EQ(f.ShownTown, "");
    // Putting back the two town texts lets a single comparison show that the periods, references
    // and load time survived the failed call.
    f.Town = before.Town;
    f.ShownTown = before.ShownTown;
    EXPECT_EQ(f, before);
}

TEST(ParseForecasts, NeedsATownElementOf600Characters) {
    const std::string body = FourPeriods().substr(0, 300); // no whole period inside
    // The length counts the whole element from "<TOWN" through "</TOWN>", so the two inputs differ
    // by a single character on either side of the limit.
    const std::string short_ = TownElement(R"( sname="Short")", body, 599);
    const std::string enough = TownElement(R"( sname="Enough")", body, 600);
    ASSERT_EQ(short_.size(), 599u);
    ASSERT_EQ(enough.size(), 600u);

    TForecasts f;
    EXPECT_FALSE(ParseForecasts(Wrap(short_), 5, f));
    EXPECT_EQ(f.Town, "Short"); // written before the length test
    EXPECT_EQ(f.Loaded, 0);
    EXPECT_EQ(f.Periods[0], TForecast{});

    EXPECT_TRUE(ParseForecasts(Wrap(enough), 5, f));
    EXPECT_EQ(f.Town, "Enough");
    EXPECT_EQ(f.Loaded, 5);
}

TEST(ParseForecasts, TownMustBeFoundWithItsClosingTag) {
    std::string text = Wrap(TownElement(R"( sname="A")", FourPeriods()));
    text.erase(text.find("</TOWN>"), 7);
    TForecasts f;
    // The opening tag is at position 29, after 21 characters of declaration, a line break and
    // "<FEED>". With no closing tag the count is 0 + 4 + 3 - 29 = -22, so the piece is empty and
    // so is the town.
    EXPECT_FALSE(ParseForecasts(text, 1, f));
    EXPECT_EQ(f.Town, "");
    // The same name in lower case is not found...
    std::string lower = Wrap(TownElement(R"( sname="A")", FourPeriods()));
    lower.replace(lower.find("<TOWN"), 5, "<town");
    lower.replace(lower.find("</TOWN>"), 7, "</town>");
    // With neither tag found the piece is the first 4 + 3 = 7 characters, far below the required
    // 600.
    EXPECT_FALSE(ParseForecasts(lower, 1, f));
    // ...but with the closing tag still found, the piece runs from the start of the text
    // through one character past that tag, and the town's attribute is still read.
    std::string openOnly = Wrap(TownElement(R"( sname="A")", FourPeriods()));
    openOnly.replace(openOnly.find("<TOWN"), 5, "<town");
    EXPECT_TRUE(ParseForecasts(openOnly, 1, f));
    EXPECT_EQ(f.Town, "A");
    EXPECT_EQ(f.Periods[3].Hour, 21);
}

TEST(ParseForecasts, AMissingFourthPeriodIsReadFromThe11CharacterPiece) {
    // Three periods alone are longer than 600 characters, so the parse goes on to look for a
    // fourth. That search finds neither tag and copies 8 + 3 = 11 characters from the start of
    // what remains.
    const std::string three = ForecastElement(Period(0, 3)) + ForecastElement(Period(1, 9)) +
                              ForecastElement(Period(2, 15));
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(Wrap(TownElement(R"( index="27612" sname="A")", three)), 1, f));
    EXPECT_EQ(f.Periods[2].Hour, 15);
    EXPECT_EQ(f.Periods[3], AllMinusOne()); // "<TOWN index" holds no quote
    EXPECT_EQ(f.Periods[3].Icon, 0);
    EXPECT_EQ(f.Periods[3].Condition, 0);
}

TEST(ParseForecasts, ReadsOnlyTheFirstFourPeriodsInsideTown) {
    // Both extra periods are marked as day. If the one before the town were read, the first hour
    // would be 1, and if the fifth were read, the day reference would move on from index 2.
    PeriodFields outside = Period(2, 1);
    const std::string body = FourPeriods() + ForecastElement(Period(2, 23));
    const std::string text = ForecastElement(outside) + TownElement(R"( sname="A")", body);
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(text, 1, f));
    EXPECT_EQ(f.Periods[0].Hour, 3);
    EXPECT_EQ(f.Periods[3].Hour, 21);
    EXPECT_EQ(f.DayPeriod, 2);
}

TEST(ParseForecasts, MatchesTownsAsTheOpeningOfTown) {
    // The opening search has no boundary after the name, so "<TOWN" matches inside "<TOWNS", while
    // the end still needs the exact "</TOWN>".
    const std::string text = "<TOWNS sname=\"S\">" + FourPeriods() + "</TOWN>";
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(text, 1, f));
    EXPECT_EQ(f.Town, "S");
    EXPECT_EQ(f.Periods[1].Hour, 9);
}

TEST(ParseForecasts, ReferencesFollowTheLastMatchAndAreNeverCleared) {
    TForecasts f;
    // The first and third periods are both day, and the later one wins. None is night, so that
    // reference stays empty.
    const std::string twoDays = ForecastElement(Period(2, 3)) + ForecastElement(Period(1, 9)) +
                                ForecastElement(Period(2, 15)) + ForecastElement(Period(3, 21));
    ASSERT_TRUE(ParseForecasts(Wrap(TownElement("", twoDays)), 1, f));
    EXPECT_EQ(f.DayPeriod, 2);
    EXPECT_EQ(f.NightPeriod, std::nullopt);

    const std::string noDay = ForecastElement(Period(3, 3)) + ForecastElement(Period(0, 9)) +
                              ForecastElement(Period(1, 15)) + ForecastElement(Period(3, 21));
    ASSERT_TRUE(ParseForecasts(Wrap(TownElement("", noDay)), 2, f));
    EXPECT_EQ(f.DayPeriod, 2); // still the third element, which now holds a morning
    EXPECT_EQ(f.DayForecast()->Tod, 1);
    EXPECT_EQ(f.NightPeriod, 1);

    // A copy refers into its own periods.
    TForecasts copy = f;
    // The reference is stored as an index and not as a pointer, which is what makes a plain copy
    // independent of its source.
    copy.Periods[2].Hour = 99;
    EXPECT_EQ(copy.DayForecast()->Hour, 99);
    EXPECT_EQ(f.DayForecast()->Hour, 15);
}

TEST(ParsePeriod, ReadsEveryFieldAndResolvesTheCondition) {
    // The two ends of each range differ, so mixing up a maximum and a minimum would show. The
    // builder writes the wind minimum first, while TForecast holds the maximum first: 9, then 2.
    PeriodFields s;
    s.Day = 1, s.Month = 2, s.Year = 2027, s.Hour = 4, s.Tod = 3, s.Weekday = 7;
    s.Cloudiness = 3, s.Precipitation = 6, s.Rpower = 1, s.Spower = 2;
    s.PressureMax = 750, s.PressureMin = 748, s.TemperatureMax = 5, s.TemperatureMin = -3;
    s.WindMin = 2, s.WindMax = 9, s.WindDirection = 4, s.RelWet = 77;
    TForecast p;
    ParsePeriod(ForecastElement(s), p);
    const TForecast expected{1, 2, 2027, 4, 7, 3, 3, 6, 1, 2, 750, 748, 5, -3, 9, 2, 4, 77, 7, 6};
    EXPECT_EQ(p, expected);
}

TEST(ParsePeriod, FollowsTheSearchRulesOnOddElements) {
    struct Case {
        const char* Name;
        std::string Text;
        // A pointer to member lets each row name the one field it checks.
        std::int32_t TForecast::*Field;
        std::int32_t Value;
    };
    const std::string base = ForecastElement(PeriodFields{});
    // The text to replace must occur in base; otherwise find gives npos and replace throws
    // std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = base;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // A failed match often still yields some text, which then fails as a number. For max ="86" the
    // search misses, 3 + 1 = 4 characters of "<RELWET" go, and the text up to the quote is "WET
    // max =", hence -1. Blanks are accepted before a number but not after it.
    const Case cases[] = {
        {"weekday before day",
         R"(<FORECAST weekday="6" day="18" tod="2"><WIND max="1"/></FORECAST>)", &TForecast::Day,
         6},
        {"closing tag instead of />",
         replaced(R"(<WIND min="3" max="5" direction="7"/>)",
                  R"(<WIND min="3" max="5" direction="7"></WIND>)"),
         &TForecast::WindMax, 5},
        {"missing child, cut at the first />", replaced(R"(<PRESSURE max="745" min="743"/>)", ""),
         &TForecast::PressureMax, -1},
        {"missing child, cut after an element that has the attribute",
         R"(<FORECAST day="1"><WIND max="9"/><RELWET max="80"/></FORECAST>)",
         &TForecast::PressureMax, 9},
        {"blank before the equals sign", replaced(R"(max="86")", R"(max ="86")"),
         &TForecast::RelWet, -1},
        {"single quotes", replaced(R"(max="86")", "max='86'"), &TForecast::RelWet, -1},
        {"value with a leading blank", replaced(R"(max="86")", R"(max=" 86")"), &TForecast::RelWet,
         86},
        {"value with a trailing blank", replaced(R"(max="86")", R"(max="86 ")"), &TForecast::RelWet,
         -1},
        {"lower-case element", replaced("<RELWET", "<relwet"), &TForecast::RelWet, -1},
    };
    for (const Case& c : cases) {
        TForecast p;
        ParsePeriod(c.Text, p);
        EXPECT_EQ(p.*c.Field, c.Value) << c.Name << ": " << c.Text;
        TForecast slow;
        literal::ParsePeriod(c.Text, slow);
        EXPECT_EQ(p, slow) << c.Name;
    }
}

TEST(ResolveCondition, GivesIconAndConditionFromAZeroStart) {
    // Icon/Condition by precipitation (rows) and cloudiness 0, 1, 2, 3, -1, 4, 300.
    struct Row {
        std::int32_t Precipitation;
        int Icon[7];
        int Condition[7];
    };
    const std::int32_t cloudiness[7] = {0, 1, 2, 3, -1, 4, 300};
    // At precipitation 10 the cloudiness goes into the condition as a byte, so -1 gives 255 and
    // 300 gives 300 - 256 = 44, while the icon is set only for 0 through 3. At 6 and 7 the
    // condition is 6 whatever the cloudiness, but the icon needs cloudiness 2 or 3.
    const Row rows[] = {
        {4, {0, 0, 4, 5, 0, 0, 0}, {0, 0, 4, 5, 0, 0, 0}},
        {5, {0, 0, 4, 5, 0, 0, 0}, {0, 0, 4, 5, 0, 0, 0}},
        {6, {0, 0, 6, 7, 0, 0, 0}, {6, 6, 6, 6, 6, 6, 6}},
        {7, {0, 0, 6, 7, 0, 0, 0}, {6, 6, 6, 6, 6, 6, 6}},
        {8, {8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8}},
        {9, {9, 9, 9, 9, 9, 9, 9}, {0, 0, 0, 0, 0, 0, 0}},
        {10, {0, 1, 2, 3, 0, 0, 0}, {0, 1, 2, 3, 255, 4, 44}},
        {-1, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {11, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        for (int c = 0; c < 7; ++c) {
            // Both start at 0 again for every cell, since a value that no rule sets would
            // otherwise carry over from the cell before.
            std::uint8_t icon = 0;
            std::uint8_t condition = 0;
            ResolveCondition(r.Precipitation, cloudiness[c], icon, condition);
            EXPECT_EQ(icon, r.Icon[c]) << r.Precipitation << "/" << cloudiness[c];
            EXPECT_EQ(condition, r.Condition[c]) << r.Precipitation << "/" << cloudiness[c];
        }
    }
}

TEST(ResolveCondition, KeepsWhatNoRuleSets) {
    struct Case {
        std::int32_t Precipitation, Cloudiness;
        std::uint8_t Icon, Condition; // at the start
        std::uint8_t IconAfter, ConditionAfter;
    };
    // Nonzero starts tell "left alone" from "set to 0". They also show that precipitation 10 adds
    // to the condition instead of replacing it: 7 + 2 = 9, and 250 + 9 = 259 wraps to 3 in a byte.
    const Case cases[] = {
        {4, 0, 7, 7, 7, 7},  {6, 1, 5, 3, 5, 6},    {9, 2, 1, 3, 9, 3},
        {10, 2, 5, 7, 2, 9}, {10, 9, 5, 250, 5, 3}, {-1, 2, 4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        std::uint8_t icon = c.Icon;
        std::uint8_t condition = c.Condition;
        ResolveCondition(c.Precipitation, c.Cloudiness, icon, condition);
        EXPECT_EQ(icon, c.IconAfter) << c.Precipitation << "/" << c.Cloudiness;
        EXPECT_EQ(condition, c.ConditionAfter) << c.Precipitation << "/" << c.Cloudiness;
    }
}

} // namespace
} // namespace nimbora
