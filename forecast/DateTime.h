#pragma once
// Date-times as the shell's platform keeps them: days since 1899-12-30, local time,
// the time of day as the fraction.
//
// Threads: any thread, refresh threads included; no shared state (local time comes from
// localtime_r).

#include <ctime>
#include <stdexcept>
#include <string>

namespace nimbora {

using TDateTime = double;

// Raised when a date-time lies outside the years 1 to 9999 or is not a number.
class DateTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Day count of a calendar date and time of day (no range check beyond the arithmetic).
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);

// A file time as a load time: converted to local time and cut to DOS precision
// (seconds rounded down to an even number).
TDateTime LoadTimeFromFileTime(std::time_t t);

// "dd.mm.yyyy hh:nn". Throws DateTimeError for a value that names no date.
std::string FormatDateTime(TDateTime value);

} // namespace nimbora
