// The detail-page addresses, part of both text units: the paths are the same, the hosts are
// the build's (NIMBORA_PDA_HOST, NIMBORA_DOMAIN_HOST, NIMBORA_MAIN_HOST of its text unit).

#include "lang/nimbora_lang.h"

namespace nimbora {

const char* const DetailTemplates[5] = {
    "http://" NIMBORA_PDA_HOST "/e%d.htm",        "http://" NIMBORA_DOMAIN_HOST "/towns/%d.htm",
    "http://" NIMBORA_MAIN_HOST "/towns5/%d.htm", "http://" NIMBORA_MAIN_HOST "/towns7/%d.htm",
    "http://" NIMBORA_MAIN_HOST "/mtowns/%d.htm",
};

} // namespace nimbora
