/*
 * Turns the system's UTC time into epoch milliseconds, and such a count into local hours and
 * minutes.
 */
#include "window/WallClock.h"

#include "host/SystemServices.h"

#include <ctime>

namespace nimbora {

std::int64_t WallMilliseconds() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    std::tm utc{};
    // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    utc.tm_year = now.wYear - 1900;
    utc.tm_mon = now.wMonth - 1;
    utc.tm_mday = now.wDay;
    utc.tm_hour = now.wHour;
    utc.tm_min = now.wMinute;
    utc.tm_sec = now.wSecond;
    // timegm reads the fields as UTC; mktime would shift them by the local zone.
    return std::int64_t{::timegm(&utc)} * 1000 + now.wMilliseconds;
}

std::string LocalClockText(std::int64_t utcMilliseconds) {
    const auto seconds = static_cast<std::time_t>(utcMilliseconds / 1000);
    std::tm local{};
    // Stays empty when localtime_r fails.
    char text[16] = "";
    if (::localtime_r(&seconds, &local) != nullptr) {
        std::strftime(text, sizeof text, "%H:%M", &local);
    }
    return text;
}

} // namespace nimbora
