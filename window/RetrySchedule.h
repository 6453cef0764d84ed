#pragma once
// When a window whose load failed tries again: after about 1, 2, 5, 10 and 20 minutes, then
// every 30 minutes, until a load succeeds. Times are the shell's millisecond tick count, which
// may wrap round; the 59 s refresh timer asks Due on every tick, so a try comes at the first
// tick within half a minute of its time.
//
// Threads: the user-interface thread only (one per window, owned by the window).

#include <cstdint>
#include <optional>

namespace nimbora {

class TRetrySchedule {
public:
    // A load ended without a new feed at `now`: the next wait is one step longer.
    void Failed(std::uint32_t now);
    // A load brought a feed: no more tries until the next failure.
    void Succeeded();
    // True when a try is waiting and its time has come.
    bool Due(std::uint32_t now) const;
    // Milliseconds from `now` to the waiting try (0 when due), none when nothing waits.
    std::optional<std::uint32_t> WaitLeft(std::uint32_t now) const;
    // The wait after the failure-th failure in a row (from 1).
    static std::uint32_t WaitAfter(int failures);

private:
    int failures_ = 0;
    std::uint32_t failedAt_ = 0;
};

} // namespace nimbora
