#pragma once
// "nimbora-feeds serve": the service on loopback until SIGTERM, SIGINT, the end of the
// process that started it, or (when asked, and by default under systemd) a time without
// requests. Main thread.

#include "feeds/service/CommandLine.h"

namespace nimbora::feeds {

int RunServe(const ServeOptions& options);

} // namespace nimbora::feeds
