/*
 * Reads tags by plain search and 1-based positions, with 0 for "not found". A failed search is not
 * an error: its 0 goes on into the arithmetic, and Copy and Remove decide what is left. GetTagAttr
 * and ExtractTag are built on these primitives, ParsePeriod fills one period from them, and
 * ParseForecasts cuts out the town and then takes four periods from it. The odd results on
 * malformed text are part of what is compared, so the order and the counts of the steps must stay
 * as they are.
 */
#pragma once
// The tag reader written out step by step on string copies, with its own text
// operations: the oracle that the reader's view-based, located-once form is checked
// against (tests and the parse fuzzer).

#include "forecast/AttrInt.h"
#include "forecast/Forecast.h"
#include "forecast/ResolveCondition.h"
#include "forecast/TownName.h"
#include "lang/nimbora_lang.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora::literal {

using Pos = long long;

// The standard library's search stands for find(): it is not the reader's own.
inline Pos Find(const std::string& pattern, const std::string& text) {
    // Without this test an empty pattern would be found at the start and give 1 instead of 0.
    if (pattern.empty() || text.empty()) {
        return 0;
    }
    const std::size_t at = text.find(pattern);
    return at == std::string::npos ? 0 : static_cast<Pos>(at) + 1;
}

inline void Remove(std::string& text, Pos position, Pos count) {
    const auto len = static_cast<Pos>(text.size());
    // A position below 1 removes nothing, whereas Copy moves such a position up to 1. ExtractTag
    // can therefore return text for a tag it did not find and still leave the source whole.
    if (text.empty() || position < 1 || position > len || count <= 0) {
        return;
    }
    // The end is clamped to the text. For "abcdef", position 2 and count 3, last is 4, and the
    // result is "a" followed by "ef".
    const Pos last = position + count - 1 < len ? position + count - 1 : len;
    text = text.substr(0, static_cast<std::size_t>(position - 1)) +
           text.substr(static_cast<std::size_t>(last));
}

inline std::string Copy(const std::string& text, Pos position, Pos count) {
    const auto len = static_cast<Pos>(text.size());
    // The count is not shortened when the position moves up, so position 0 with count 7 gives the
    // first seven characters.
    if (position < 1) {
        position = 1;
    }
    if (text.empty() || position > len || count < 1) {
        return {};
    }
    const Pos last = position + count - 1 < len ? position + count - 1 : len;
    return text.substr(static_cast<std::size_t>(position - 1),
                       static_cast<std::size_t>(last - position + 1));
}

inline std::string GetTagAttr(std::string t, const std::string& tag, const std::string& attr) {
    Pos p = Find("<" + tag, t);
    Remove(t, 1, p - 1);
    p = Find("</" + tag + ">", t);
    if (p == 0) {
        p = Find("/>", t);
    }
    // The count is one short of the rest of the text, so the last character survives the cut. With
    // p at 0 nothing is cut.
    Remove(t, p, static_cast<Pos>(t.size()) - p);
    const Pos k = Find(attr + "=\"", t);
    // This drops everything through the opening quote. In <A x="1" y="22"/> the attribute y is
    // found at 10, so 10 + 1 + 1 = 12 characters go and the text starts at 22. When k is 0, the
    // length of the name plus one still goes.
    Remove(t, 1, k + static_cast<Pos>(attr.size()) + 1);
    const Pos q = Find("\"", t);
    // Without a closing quote q is 0, the count is -1 and the result is empty.
    return Copy(t, 1, q - 1);
}

inline std::int32_t GetTagAttrInt(const std::string& t, const std::string& tag,
                                  const std::string& attr) {
    return AttrTextToInt(GetTagAttr(t, tag, attr));
}

inline std::string ExtractTag(std::string& source, const std::string& tag, bool remove) {
    const Pos from = Find("<" + tag, source);
    const Pos close = Find("</" + tag + ">", source);
    // The closing tag is three characters longer than the name. In "ab<T>x</T>cd" the positions
    // are 3 and 7, so the count is 7 + 1 + 3 - 3 = 8, exactly "<T>x</T>".
    const Pos count = close + static_cast<Pos>(tag.size()) + 3 - from;
    std::string result = Copy(source, from, count);
    if (remove) {
        Remove(source, from, count);
    }
    return result;
}

inline void ParsePeriod(const std::string& t, TForecast& p) {
    p.Day = GetTagAttrInt(t, "FORECAST", "day");
    p.Month = GetTagAttrInt(t, "FORECAST", "month");
    p.Year = GetTagAttrInt(t, "FORECAST", "year");
    p.Hour = GetTagAttrInt(t, "FORECAST", "hour");
    p.Weekday = GetTagAttrInt(t, "FORECAST", "weekday");
    p.Tod = GetTagAttrInt(t, "FORECAST", "tod");
    p.Cloudiness = GetTagAttrInt(t, "PHENOMENA", "cloudiness");
    p.Precipitation = GetTagAttrInt(t, "PHENOMENA", "precipitation");
    p.RPower = GetTagAttrInt(t, "PHENOMENA", "rpower");
    p.SPower = GetTagAttrInt(t, "PHENOMENA", "spower");
    p.PressureMax = GetTagAttrInt(t, "PRESSURE", "max");
    p.PressureMin = GetTagAttrInt(t, "PRESSURE", "min");
    p.TemperatureMax = GetTagAttrInt(t, "TEMPERATURE", "max");
    p.TemperatureMin = GetTagAttrInt(t, "TEMPERATURE", "min");
    p.WindMax = GetTagAttrInt(t, "WIND", "max");
    p.WindMin = GetTagAttrInt(t, "WIND", "min");
    p.WindDirection = GetTagAttrInt(t, "WIND", "direction");
    p.RelWet = GetTagAttrInt(t, "RELWET", "max");
    // ResolveCondition leaves alone what no rule sets and can add to the old condition, so both
    // must start at 0 for the result to depend on this element alone.
    p.Icon = 0;
    p.Condition = 0;
    ResolveCondition(p.Precipitation, p.Cloudiness, p.Icon, p.Condition);
}

inline bool ParseForecasts(const std::string& text, double loadTime, TForecasts& f) {
    std::string source = text;
    const std::string town = ExtractTag(source, "TOWN", false);
    f.Town = GetTagAttr(town, "TOWN", "sname");
    // The code page is looked up in the whole text, because an XML declaration stands before the
    // town and is not part of the extracted piece.
    DecodeTown(f, DeclaredCodePage(text), BuildCodePage);
    // By now the town is already written; the periods, their references and the load time keep
    // their old values.
    if (town.size() < 600) {
        return false;
    }
    std::string rest = town;
    for (int i = 0; i < 4; ++i) {
        // Removing each piece makes the next search find the following period. With no period
        // left, the same arithmetic yields a short piece from the start of rest.
        const std::string piece = ExtractTag(rest, "FORECAST", true);
        ParsePeriod(piece, f.Periods[static_cast<std::size_t>(i)]);
        // A later match overwrites an earlier one, and without a match the previous index stays.
        if (f.Periods[static_cast<std::size_t>(i)].Tod == 2) {
            f.DayPeriod = i;
        }
        if (f.Periods[static_cast<std::size_t>(i)].Tod == 0) {
            f.NightPeriod = i;
        }
    }
    f.Loaded = loadTime;
    return true;
}

} // namespace nimbora::literal
