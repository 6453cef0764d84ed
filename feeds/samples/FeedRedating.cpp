/*
 * Moves the dates of a feed by editing its text in place, without parsing the XML. RedateFeed
 * walks the FORECAST start tags from front to back; the first readable date fixes a shift in days,
 * which is then applied to the tags after it as well. AttributeValue finds an attribute as a pair
 * of positions, and SetAttribute replaces it and reports the change in length, so that the end of
 * the tag can be kept right between replacements.
 */
#include "feeds/samples/FeedRedating.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>

namespace nimbora::feeds::samples {
namespace {

using namespace std::chrono;

// The bounds of the value of attribute `name` inside tag [begin, end), or nothing.
std::optional<std::pair<std::size_t, std::size_t>>
AttributeValue(const std::string& text, std::size_t begin, std::size_t end, const char* name) {
    // The leading space makes the name match as a whole: without it "day" would also be found
    // inside "weekday".
    const std::string pattern = std::string(" ") + name + "=\"";
    const std::size_t at = text.find(pattern, begin);
    if (at == std::string::npos || at >= end) {
        return std::nullopt;
    }
    const std::size_t value = at + pattern.size();
    const std::size_t close = text.find('"', value);
    if (close == std::string::npos || close >= end) {
        return std::nullopt;
    }
    return std::make_pair(value, close);
}

std::optional<int> IntAttribute(const std::string& text, std::size_t begin, std::size_t end,
                                const char* name) {
    const auto bounds = AttributeValue(text, begin, end, name);
    if (!bounds) {
        return std::nullopt;
    }
    int value = 0;
    const char* first = text.data() + bounds->first;
    const char* last = text.data() + bounds->second;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars stops at the first character that is no digit, so the end is checked too: "07"
    // gives 7, while "7a" and an empty value give nothing.
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

// Replaces the attribute's value; returns how much longer the text became.
long SetAttribute(std::string& text, std::size_t begin, std::size_t end, const char* name,
                  const std::string& value) {
    const auto bounds = AttributeValue(text, begin, end, name);
    if (!bounds) {
        return 0;
    }
    const long before = static_cast<long>(bounds->second - bounds->first);
    text.replace(bounds->first, bounds->second - bounds->first, value);
    // Negative when the new value is shorter; "7" replaced by "07" gives 1.
    return static_cast<long>(value.size()) - before;
}

std::string TwoDigits(unsigned value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

} // namespace

std::string RedateFeed(std::string feed, Day firstDay) {
    const sys_days target = year_month_day{year{firstDay.year}, month{unsigned(firstDay.month)},
                                           day{unsigned(firstDay.day)}};
    std::optional<days> shift;
    // Edits happen behind `at`, so it still points at the current tag afterwards, and at + 1 finds
    // the next one.
    for (std::size_t at = feed.find("<FORECAST "); at != std::string::npos;
         at = feed.find("<FORECAST ", at + 1)) {
        std::size_t end = feed.find('>', at);
        if (end == std::string::npos) {
            break;
        }
        const auto d = IntAttribute(feed, at, end, "day");
        const auto m = IntAttribute(feed, at, end, "month");
        const auto y = IntAttribute(feed, at, end, "year");
        if (!d || !m || !y) {
            continue;
        }
        const year_month_day date{year{*y}, month{unsigned(*m)}, day{unsigned(*d)}};
        // Rejects dates such as 31 April. A skipped tag does not set the shift either.
        if (!date.ok()) {
            continue;
        }
        if (!shift) {
            // Counted in days, not months: from 30 April to a target of 3 May the shift is 3, so a
            // following 1 May becomes 4 May.
            shift = target - sys_days{date};
        }
        const year_month_day moved{sys_days{date} + *shift};
        const weekday wd{sys_days{moved}};
        // Each replacement can move the end of the tag.
        end += SetAttribute(feed, at, end, "day", TwoDigits(unsigned(moved.day())));
        end += SetAttribute(feed, at, end, "month", TwoDigits(unsigned(moved.month())));
        end += SetAttribute(feed, at, end, "year", std::to_string(int(moved.year())));
        // c_encoding counts from 0 for Sunday, the feed from 1. The change in length is not needed
        // here, as `end` is not used again for this tag.
        SetAttribute(feed, at, end, "weekday", std::to_string(wd.c_encoding() + 1));
    }
    return feed;
}

Day Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, not a shared one, so threads do not disturb each
    // other. Its years count from 1900 and its months from 0.
    localtime_r(&now, &local);
    return Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace nimbora::feeds::samples
