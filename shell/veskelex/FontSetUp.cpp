#include "shell/veskelex/FontSetUp.h"

#include <fontconfig/fontconfig.h>

namespace nimbora {

FontSetUp::FontSetUp() : thread_([] { FcInit(); }) {}

FontSetUp::~FontSetUp() {
    thread_.join();
}

} // namespace nimbora
