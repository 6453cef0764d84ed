/*
 * Writes temperatures, decimals, times and dates as page text, taking signs, decimal mark and
 * names from the PageTexts of the language. Temperatures are rounded by Whole before SignedWhole
 * picks the sign, so the sign fits the number shown. Missing values become a dash.
 */
#include "feeds/pages/PageFormat.h"

#include <cmath>
#include <cstdio>

namespace nimbora::feeds {
namespace {

constexpr std::string_view kMinus = "\xE2\x88\x92"; // U+2212, wider than a hyphen
constexpr std::string_view kDash = "\xE2\x80\x93";  // U+2013, for a value the provider left out

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
long long Whole(double v) {
    const long long n = std::llround(v);
    return n == 0 ? 0 : n; // no "−0"
}

std::string SignedWhole(long long n, const PageTexts& texts) {
    // The digits are written from the positive number so that U+2212 replaces the hyphen
    // std::to_string would put there. Zero gets no sign, even in a language that writes a plus.
    if (n < 0) {
        return std::string(kMinus) + std::to_string(-n);
    }
    return (n > 0 && texts.PlusSign ? "+" : "") + std::to_string(n);
}

std::string Two(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

} // namespace

std::string DegreesText(std::optional<double> celsius, const PageTexts& texts) {
    if (!celsius) {
        return std::string(kDash);
    }
    return SignedWhole(Whole(*celsius), texts) + "°";
}

std::string DegreeRangeText(std::optional<double> low, std::optional<double> high,
                            const PageTexts& texts) {
    // With one end missing the other stands alone; with both missing, high is empty too and
    // DegreesText gives the dash.
    if (!low || !high) {
        return DegreesText(low ? low : high, texts);
    }
    const long long a = Whole(*low);
    const long long b = Whole(*high);
    // Compared after rounding, so 4.6 and 5.4 give "5°" and not a range from 5 to 5.
    if (a == b) {
        return SignedWhole(a, texts) + "°";
    }
    return SignedWhole(a, texts) + "\xE2\x80\xA6" + SignedWhole(b, texts) + "°";
}

std::string DecimalText(double value, int decimals, const PageTexts& texts) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string s = buffer;
    // A small negative can round to zero and keep its sign: -0.04 with one decimal prints as
    // "-0.0" and becomes "0.0", while "-0.1" has another digit and stays.
    if (s.starts_with("-") && s.find_first_not_of("-0.") == std::string::npos) {
        s.erase(0, 1); // "-0.0"
    }
    for (char& c : s) {
        if (c == '.') {
            c = texts.DecimalMark;
        }
    }
    return s;
}

std::string ClockText(const LocalTime& t) {
    return Two(t.Hour) + ":" + Two(t.Minute);
}

std::string LongDateText(const LocalTime& t, const PageTexts& texts) {
    // Weekday and Month count from 1 and the tables from 0; a 0 in either would wrap to a huge
    // index.
    return std::string(texts.Weekdays[static_cast<std::size_t>(t.Weekday - 1)]) + ", " +
           std::to_string(t.Day) + " " +
           std::string(texts.Months[static_cast<std::size_t>(t.Month - 1)]);
}

std::string ShortDateText(const LocalTime& t, const PageTexts& texts) {
    return std::string(texts.WeekdaysShort[static_cast<std::size_t>(t.Weekday - 1)]) + " " +
           std::to_string(t.Day);
}

std::string WithNumber(std::string_view text, long long n) {
    std::string s(text);
    const auto at = s.find("%d");
    // Only the first %d is replaced, and a text without one comes back unchanged.
    if (at != std::string::npos) {
        s.replace(at, 2, std::to_string(n));
    }
    return s;
}

} // namespace nimbora::feeds
