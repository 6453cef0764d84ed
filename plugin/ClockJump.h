#pragma once
// Sees a suspend or a change of the wall clock between two ticks of the refresh timer: the
// wall time moved several minutes more (or less, backwards too) than the shell's tick count,
// which stands still while the computer sleeps.
//
// Threads: the user-interface thread only (the module's refresh timer).

#include <cstdint>
#include <optional>

namespace nimbora {

class TClockJump {
public:
    // How far the two clocks may part between ticks before it counts as a jump.
    static constexpr std::int64_t kToleranceMilliseconds = 4 * 60 * 1000;

    // The tick at UTC milliseconds `wall` and tick count `tick`: true when the wall clock
    // jumped since the tick before. The first tick only sets the mark.
    bool Tick(std::int64_t wall, std::uint32_t tick);

private:
    struct Mark {
        std::int64_t Wall;
        std::uint32_t Tick;
    };
    std::optional<Mark> last_;
};

} // namespace nimbora
