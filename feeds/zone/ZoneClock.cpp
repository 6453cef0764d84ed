#include "feeds/zone/ZoneClock.h"

#include <chrono>
#include <glib.h>

namespace nimbora::feeds {
namespace {

// Zone names as the database spells them ("America/Argentina/Buenos_Aires", "Etc/GMT+3").
// Anything else is refused before GLib sees it, so that no name reaches outside the
// database's folder or is read as a rule.
bool IsZoneName(const std::string& zone) {
    if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/' ||
        zone.find("..") != std::string::npos || zone.find("//") != std::string::npos) {
        return false;
    }
    for (const char c : zone) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+';
        if (!plain) {
            return false;
        }
    }
    // A name without an area ("UTC", "CET") is letters only: "UTC+3" would be read as a rule.
    const bool area = zone.find('/') != std::string::npos;
    const bool letters = zone.find_first_of("0123456789+-_") == std::string::npos;
    return zone[0] >= 'A' && zone[0] <= 'Z' && (area || letters);
}

} // namespace

LocalTime ClockAt(std::int64_t t, std::int32_t offset) {
    const std::int64_t local = t + offset;
    std::int64_t days = local / 86400;
    std::int64_t seconds = local % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    using namespace std::chrono;
    const sys_days date{std::chrono::days(days)};
    const year_month_day ymd{date};
    LocalTime result;
    result.Year = static_cast<int>(ymd.year());
    result.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    result.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    result.Weekday = static_cast<int>(weekday(date).iso_encoding());
    result.Hour = static_cast<int>(seconds / 3600);
    result.Minute = static_cast<int>(seconds % 3600 / 60);
    result.Offset = offset;
    result.DayNumber = days;
    return result;
}

ZoneClock::ZoneClock(const std::string& zone, std::int32_t fallbackOffset)
    : fallbackOffset_(fallbackOffset) {
    if (IsZoneName(zone)) {
        zone_ = ZoneNamed(zone);
    }
}

LocalTime ZoneClock::At(std::int64_t utcSeconds) const {
    std::int32_t offset = fallbackOffset_;
    if (zone_) {
        const gint interval =
            g_time_zone_find_interval(zone_->Handle(), G_TIME_TYPE_UNIVERSAL, utcSeconds);
        if (interval >= 0) {
            offset = g_time_zone_get_offset(zone_->Handle(), interval);
        }
    }
    return ClockAt(utcSeconds, offset);
}

} // namespace nimbora::feeds
