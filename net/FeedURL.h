#pragma once
// The feed address of a town.
//
// Threads: any thread; no shared state (the hosts are constants).

#include <cstdint>
#include <string>

namespace nimbora {

// The service's two feed hosts, fixed when the plug-in is built.
extern const char* const PrimaryFeedHost;   // town ids from 10000 up
extern const char* const SecondaryFeedHost; // town ids below 10000

// "http://" host "/xml/" id "_1.xml"; ids below 10000 take the secondary host and one "0"
// in front of the id.
std::string FeedURL(std::int32_t townId);

} // namespace nimbora
