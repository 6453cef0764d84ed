/*
 * Defines both shell links, value-initialised until something writes them.
 */
#include "settings/HostInfo.h"

namespace nimbora {

THostInfo HostInfo{};
TCfgHandle CfgHandle{};

} // namespace nimbora
