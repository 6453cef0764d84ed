/*
 * Runs FcInit on its own thread and joins it on destruction.
 */
#include "shell/veskelex/FontSetUp.h"

#include <fontconfig/fontconfig.h>

namespace nimbora::shell {

FontSetUp::FontSetUp() : thread_([] { FcInit(); }) {}

FontSetUp::~FontSetUp() {
    thread_.join();
}

} // namespace nimbora::shell
