#pragma once
// What one of the two clients (CurlGet.h, PlainGet.h) makes of a transfer: the answer as far
// as it came, and how the transfer ended. BoundedGet turns it into the one result its callers
// read. A plain value: any thread may use its own.

#include "base/http/BoundedGet.h"

#include <string>

namespace nimbora::base {

struct HopAnswer : GetAnswer {
    enum class Outcome { Ok, TimedOut, TooLarge, Stopped, Failed };
    Outcome Result = Outcome::Failed;
    std::string Error; // a short reason when not Ok
};

// The whole answer, or the failure of its kind with the part that came.
GetResult Finished(HopAnswer hop);

} // namespace nimbora::base
