/*
 * Builds a town's feed address, choosing host and padding by the size of the id.
 */
#include "net/FeedURL.h"

namespace nimbora {

const char* const PrimaryFeedHost = NIMBORA_PRIMARY_FEED_HOST;
const char* const SecondaryFeedHost = NIMBORA_SECONDARY_FEED_HOST;

std::string FeedURL(std::int32_t townId) {
    if (townId >= 10000) {
        return std::string("http://") + PrimaryFeedHost + "/xml/" + std::to_string(townId) +
               "_1.xml";
    }
    // One zero whatever the length: 9999 gives 09999, 42 gives 042.
    return std::string("http://") + SecondaryFeedHost + "/xml/0" + std::to_string(townId) +
           "_1.xml";
}

} // namespace nimbora
