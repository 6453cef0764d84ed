/*
 * Converts UTC seconds to a zone's local calendar fields through GLib. ToLocalTime looks up the
 * offset in force at that moment, shifts the time by it and splits the result; KnownZone uses the
 * same OpenZone, so both accept the same names.
 */
#include "feeds/feedxml/ZoneClock.h"

#include <chrono>
#include <glib.h>

namespace nimbora::feeds {
namespace {

// A zone of the database, or null; g_time_zone_new_identifier returns null for a name it
// cannot find.
GTimeZone* OpenZone(const std::string& zone) {
    // GLib looks the name up as a file in the zone database, so parent steps and absolute paths
    // are refused.
    if (zone.empty() || zone.size() > 64 || zone.find("..") != std::string::npos ||
        zone.front() == '/') {
        return nullptr;
    }
    return g_time_zone_new_identifier(zone.c_str());
}

} // namespace

std::int64_t LocalTime::DayNumber() const {
    using namespace std::chrono;
    return sys_days{year_month_day{year{Year}, month{unsigned(Month)}, day{unsigned(Day)}}}
        .time_since_epoch()
        .count();
}

bool KnownZone(const std::string& zone) {
    GTimeZone* tz = OpenZone(zone);
    if (tz == nullptr) {
        return false;
    }
    g_time_zone_unref(tz);
    return true;
}

LocalTime ToLocalTime(const std::string& zone, std::int32_t fallbackOffset, std::int64_t t) {
    std::int32_t offset = fallbackOffset;
    if (GTimeZone* tz = OpenZone(zone)) {
        const gint interval = g_time_zone_find_interval(tz, G_TIME_TYPE_UNIVERSAL, t);
        // A negative interval means none was found; the fallback offset then stays.
        if (interval >= 0) {
            offset = g_time_zone_get_offset(tz, interval);
        }
        g_time_zone_unref(tz);
    }
    using namespace std::chrono;
    const sys_seconds local{seconds{t + offset}};
    // Floored, so times before 1970 work: -3600 gives 23:00 on 31 December 1969.
    const sys_days date = floor<days>(local);
    const year_month_day ymd{date};
    const hh_mm_ss clock{local - date};
    LocalTime result;
    result.Year = int(ymd.year());
    result.Month = int(unsigned(ymd.month()));
    result.Day = int(unsigned(ymd.day()));
    result.Hour = int(clock.hours().count());
    result.Minute = int(clock.minutes().count());
    result.Weekday = int(weekday{date}.c_encoding()) + 1;
    result.Offset = offset;
    return result;
}

} // namespace nimbora::feeds
