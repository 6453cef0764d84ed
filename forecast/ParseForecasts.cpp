#include "forecast/ParseForecasts.h"

#include "forecast/AttrInt.h"
#include "forecast/FindBytes.h"
#include "forecast/ResolveCondition.h"
#include "forecast/TownName.h"
#include "forecast/simpleXML.h"
#include "lang/nimbora_lang.h"

#include <array>
#include <new>
#include <string>

namespace nimbora {
namespace {

constexpr std::size_t kMinTownLength = 600;

// Where the tags of one period's text begin: the offsets of its first '<' bytes, those of
// closing tags ("</") apart. Every tag search of a period looks for "<NAME" or "</NAME>",
// so it only has to compare there; without this each absent closing tag (the usual case
// for the children of a period) would cost a scan to the end of the period.
class TagIndex {
public:
    explicit TagIndex(std::string_view text) : text_(text) {
        ForEachByte(text, '<', [this](std::size_t at) {
            List& list = at + 1 < text_.size() && text_[at + 1] == '/' ? closes_ : opens_;
            if (list.Count == list.Offsets.size()) {
                complete_ = false;
                return false;
            }
            list.Offsets[list.Count++] = at;
            return true;
        });
    }
    // Offset of the first occurrence of pattern ("<NAME" or "</NAME>") at or after from.
    std::size_t Find(std::string_view pattern, std::size_t from = 0) const {
        if (!complete_) {
            const std::size_t at = FindBytes(text_.substr(from), pattern);
            return at == kNotFound ? at : from + at;
        }
        const List& list = pattern.size() > 1 && pattern[1] == '/' ? closes_ : opens_;
        for (std::size_t i = 0; i < list.Count; ++i) {
            const std::size_t at = list.Offsets[i];
            if (at >= from && text_.size() - at >= pattern.size() &&
                SameBytes(text_.data() + at, pattern.data(), pattern.size())) {
                return at;
            }
        }
        return kNotFound;
    }

private:
    struct List {
        std::array<std::size_t, 32> Offsets; // only the first Count are set
        std::size_t Count = 0;
    };
    std::string_view text_;
    List opens_;
    List closes_;
    bool complete_ = true;
};

// One element of the period (FORECAST itself or a child), located once; every search
// still runs on the whole period text, as separate GetTagAttrInt calls would. Attributes
// are found through the offsets of '="' in the element's window, gathered from its start
// only as far as the lookups need: the first occurrence of NAME + '="' is the first of
// those offsets preceded by NAME.
class Element {
public:
    Element(std::string_view text, const TagIndex& index, std::string_view open,
            std::string_view close) {
        const std::size_t openAt = index.Find(open);
        const std::size_t closeAt = index.Find(close, openAt == kNotFound ? 0 : openAt);
        window_ = TagWindowAt(text, openAt, closeAt);
    }
    // GetTagAttrInt for pattern = NAME + '="'.
    std::int32_t Int(std::string_view pattern) {
        const std::string_view name = pattern.substr(0, pattern.size() - 2);
        const char* head = window_.head.data();
        for (std::size_t i = 0;; ++i) {
            while (i == count_) {
                if (!GatherMore()) {
                    // Not among the offsets: the plain search settles it (and a match that
                    // ends on the window's last character).
                    return AttrTextToIntFast(TagWindowValue(window_, pattern));
                }
            }
            const std::size_t at = equals_[i];
            if (at >= name.size() && SameBytes(head + at - name.size(), name.data(), name.size())) {
                const auto k = static_cast<TextPos>(at - name.size()) + 1;
                return AttrTextToIntFast(TagWindowValueFrom(window_, k, pattern.size()));
            }
        }
    }

private:
    static constexpr std::size_t kStep = 64;

    // Gathers the offsets of the next kStep bytes; false when there is nothing left to
    // gather or no room for more.
    bool GatherMore() {
        const std::string_view head = window_.head;
        if (gathered_ >= head.size() || full_) {
            return false;
        }
        const std::size_t from = gathered_;
        ForEachByte(head.substr(from, kStep), '=', [&](std::size_t at) {
            at += from;
            if (at + 1 < head.size() && head[at + 1] == '"') {
                if (count_ == equals_.size()) {
                    full_ = true;
                    return false;
                }
                equals_[count_++] = at;
            }
            return true;
        });
        gathered_ = full_ ? head.size() : from + kStep;
        return true;
    }

    TagWindow window_;
    std::array<std::size_t, 32> equals_; // only the first count_ are set
    std::size_t count_ = 0;
    std::size_t gathered_ = 0; // bytes of the head looked at
    bool full_ = false;
};

} // namespace

void ParsePeriod(std::string_view text, TForecast& period) {
    const TagIndex index(text);
    Element forecast(text, index, "<FORECAST", "</FORECAST>");
    period.Day = forecast.Int("day=\"");
    period.Month = forecast.Int("month=\"");
    period.Year = forecast.Int("year=\"");
    period.Hour = forecast.Int("hour=\"");
    period.Weekday = forecast.Int("weekday=\"");
    period.Tod = forecast.Int("tod=\"");

    Element phenomena(text, index, "<PHENOMENA", "</PHENOMENA>");
    period.Cloudiness = phenomena.Int("cloudiness=\"");
    period.Precipitation = phenomena.Int("precipitation=\"");
    period.RPower = phenomena.Int("rpower=\"");
    period.SPower = phenomena.Int("spower=\"");

    Element pressure(text, index, "<PRESSURE", "</PRESSURE>");
    period.PressureMax = pressure.Int("max=\"");
    period.PressureMin = pressure.Int("min=\"");

    Element temperature(text, index, "<TEMPERATURE", "</TEMPERATURE>");
    period.TemperatureMax = temperature.Int("max=\"");
    period.TemperatureMin = temperature.Int("min=\"");

    Element wind(text, index, "<WIND", "</WIND>");
    period.WindMax = wind.Int("max=\"");
    period.WindMin = wind.Int("min=\"");
    period.WindDirection = wind.Int("direction=\"");

    Element relwet(text, index, "<RELWET", "</RELWET>");
    period.RelWet = relwet.Int("max=\"");

    period.Icon = 0;
    period.Condition = 0;
    ResolveCondition(period.Precipitation, period.Cloudiness, period.Icon, period.Condition);
}

bool ParseForecasts(std::string_view text, TDateTime loadTime, TForecasts& forecasts) {
    try {
        const TagSpan townSpan = TagSpanOf(text, "TOWN");
        const std::string_view town = CopyText(text, townSpan.from, townSpan.count);
        const TextPos close = townSpan.count + townSpan.from - 7; // of "</TOWN>"
        if (townSpan.from >= 1 && close > townSpan.from) {
            // The element runs from the first opening text to the first closing tag, so
            // GetTagAttr's two tag searches would find them at its two ends.
            forecasts.Town =
                std::string(TagWindowValue(TagWindowAt(town, 0, town.size() - 7), "sname=\""));
        } else {
            forecasts.Town = GetTagAttr(town, "TOWN", "sname");
        }
        DecodeTown(forecasts, DeclaredCodePage(text), BuildCodePage);
        if (town.size() < kMinTownLength) {
            return false;
        }
        // Each extraction takes its element out of rest, so the next finds the following
        // one; without one left it yields a piece of the TOWN opening text and removes
        // nothing.
        std::string rest(town);
        for (int i = 0; i < static_cast<int>(forecasts.Periods.size()); ++i) {
            const TagSpan span = TagSpanOf(rest, "FORECAST");
            TForecast& period = forecasts.Periods[static_cast<std::size_t>(i)];
            ParsePeriod(CopyText(rest, span.from, span.count), period);
            RemoveText(rest, span.from, span.count);
            if (period.Tod == 2) {
                forecasts.DayPeriod = i;
            } else if (period.Tod == 0) {
                forecasts.NightPeriod = i;
            }
        }
        forecasts.Loaded = loadTime;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace nimbora
