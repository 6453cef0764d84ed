/*
 * Remembers the last unpaired press and compares the next one with it; a completed pair clears the
 * memory.
 */
#include "shell/backends/toolkit/DoubleClick.h"

#include <cstdlib>

namespace nimbora::shell {

bool DoubleClick::Press(HWND window, std::uint32_t time, POINT at, ClickLimits limits) {
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps.
    const bool pair = window_ == window && time - time_ <= limits.Time &&
                      std::abs(at.x - at_.x) <= limits.Distance &&
                      std::abs(at.y - at_.y) <= limits.Distance;
    if (pair) {
        *this = DoubleClick{};
    } else {
        window_ = window;
        time_ = time;
        at_ = at;
    }
    return pair;
}

} // namespace nimbora::shell
