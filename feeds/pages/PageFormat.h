#pragma once
// Numbers, dates and directions written as a page of the given language writes them.
// Pure functions: any thread may call them.

#include "feeds/pages/PageTexts.h"
#include "feeds/zone/ZoneClock.h"

#include <optional>
#include <string>

namespace nimbora::feeds {

// "−3°", "+5°" (Russian) or "5°" (English), "0°"; rounded to whole degrees. "–" when empty.
std::string DegreesText(std::optional<double> celsius, const PageTexts& texts);
// "−3…+1°" or "5°" when both round alike.
std::string DegreeRangeText(std::optional<double> low, std::optional<double> high,
                            const PageTexts& texts);
// value with the given decimals and the language's decimal mark: "0.4", "0,4".
std::string DecimalText(double value, int decimals, const PageTexts& texts);
// "12:00"
std::string ClockText(const LocalTime& t);
// "Saturday, 19 December" / "суббота, 19 декабря"
std::string LongDateText(const LocalTime& t, const PageTexts& texts);
// "Sat 19" / "Сб 19"
std::string ShortDateText(const LocalTime& t, const PageTexts& texts);
// The same as text with %d replaced by n.
std::string WithNumber(std::string_view text, long long n);

} // namespace nimbora::feeds
