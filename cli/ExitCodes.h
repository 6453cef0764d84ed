#pragma once
// Exit statuses of the nimbora command.
//
// Threads: constants only.

namespace nimbora {

constexpr int kExitOk = 0;
constexpr int kExitNoForecast = 1;   // the feed does not parse, or lacks the asked period
constexpr int kExitFormatFailed = 2; // the template expansion raised an error
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66; // the feed file cannot be read

} // namespace nimbora
