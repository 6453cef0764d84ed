#pragma once
// Sample feeds made current: the dates of a feed's periods moved so that its first period
// falls on a given day, the others keeping their distance from it. Any thread.

#include <string>

namespace nimbora::feeds::samples {

struct Day {
    int year;
    int month; // 1 to 12
    int day;   // 1 to 31
};

// The feed with "day", "month", "year" and "weekday" (1 Sunday to 7 Saturday) of every
// FORECAST start tag rewritten; a tag whose date cannot be read is left as it is.
std::string RedateFeed(std::string feed, Day firstDay);

// Today in local time, as the plug-in reads dates.
Day Today();

} // namespace nimbora::feeds::samples
