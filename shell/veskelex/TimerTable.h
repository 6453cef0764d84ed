#pragma once
// Timers on the shell's clock, by (window, id). The plug-in's timers repeat; the shell's
// internal ones (hover tracking) fire once. Times are milliseconds of the shell's clock.
//
// Threads: not locked; the window system's table is used on its user-interface thread.

#include "host/SystemServices.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace nimbora::shell {

struct Timer {
    HWND Window = nullptr;
    UINT_PTR Id = 0;
    bool Internal = false;
    UINT Elapse = 0;
    TIMERPROC Proc = nullptr;
    std::function<void()> Action; // internal timers
    std::uint64_t Due = 0;
    std::uint64_t Order = 0; // ties on `due` fire in the order the timers were set
};

// Shortest period, as the platform clamps it.
constexpr UINT kMinTimerElapse = 10;

class TimerTable {
public:
    // Sets or replaces the timer of that key, due at now + elapse.
    void Set(Timer timer, std::uint64_t now);
    bool Kill(HWND window, UINT_PTR id, bool internal);
    void KillAll(HWND window);
    void Clear() { timers_.clear(); }

    std::optional<std::uint64_t> NextDue() const;
    // Removes the earliest timer due at or before `limit` and returns it; a repeating timer
    // is put back, due one period after its due time but not before `notBefore` (a loop
    // that was held up fires a late timer once, not once per missed period).
    std::optional<Timer> TakeDue(std::uint64_t limit, std::uint64_t notBefore = 0);
    std::size_t size() const { return timers_.size(); }

private:
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace nimbora::shell
