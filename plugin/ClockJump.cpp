/*
 * Compares how far the wall clock and the tick count moved since the last call, then keeps both as
 * the next mark.
 */
#include "plugin/ClockJump.h"

namespace nimbora {

bool TClockJump::Tick(std::int64_t wall, std::uint32_t tick) {
    bool jumped = false;
    if (last_) {
        // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFF00 to 0x100 it gives
        // 512.
        const std::int64_t ticked = static_cast<std::uint32_t>(tick - last_->Tick);
        const std::int64_t parted = (wall - last_->Wall) - ticked;
        jumped = parted > kToleranceMilliseconds || parted < -kToleranceMilliseconds;
    }
    last_ = Mark{wall, tick};
    return jumped;
}

} // namespace nimbora
