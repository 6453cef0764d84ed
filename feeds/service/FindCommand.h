#pragma once
// "nimbora-feeds find NAME": the towns that the geocoding API finds, best first, one a line
// on standard output. Main thread.

#include "feeds/service/CommandLine.h"

namespace nimbora::feeds {

// 0 when towns were found, 1 when none, 3 when the provider failed.
int RunFind(const FindOptions& options);

} // namespace nimbora::feeds
