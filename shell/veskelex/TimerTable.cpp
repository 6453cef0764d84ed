#include "shell/veskelex/TimerTable.h"

#include <algorithm>

namespace nimbora::shell {

void TimerTable::Set(Timer timer, std::uint64_t now) {
    Kill(timer.window, timer.id, timer.internal);
    timer.elapse = std::max(timer.elapse, timer.internal ? 0u : kMinTimerElapse);
    timer.due = now + timer.elapse;
    timer.order = nextOrder_++;
    timers_.push_back(std::move(timer));
}

bool TimerTable::Kill(HWND window, UINT_PTR id, bool internal) {
    const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.window == window && t.id == id && t.internal == internal;
    });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

void TimerTable::KillAll(HWND window) {
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}

std::optional<std::uint64_t> TimerTable::NextDue() const {
    std::optional<std::uint64_t> due;
    for (const Timer& t : timers_) {
        if (!due || t.due < *due) {
            due = t.due;
        }
    }
    return due;
}

std::optional<Timer> TimerTable::TakeDue(std::uint64_t limit, std::uint64_t notBefore) {
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->due <= limit && (earliest == timers_.end() || it->due < earliest->due ||
                                 (it->due == earliest->due && it->order < earliest->order))) {
            earliest = it;
        }
    }
    if (earliest == timers_.end()) {
        return std::nullopt;
    }
    Timer fired = *earliest;
    if (fired.internal) {
        timers_.erase(earliest);
    } else {
        earliest->due = std::max(earliest->due + earliest->elapse, notBefore);
        earliest->order = nextOrder_++;
    }
    return fired;
}

} // namespace nimbora::shell
