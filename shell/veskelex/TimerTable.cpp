/*
 * Keeps the pending timers in an unsorted vector and finds the next one by a linear scan. Set
 * stamps the due time and a running order number, NextDue tells the caller how long it may wait,
 * and TakeDue hands out one timer per call until none is due. The table runs no callbacks itself.
 */
#include "shell/veskelex/TimerTable.h"

#include <algorithm>

namespace nimbora::shell {

void TimerTable::Set(Timer timer, std::uint64_t now) {
    Kill(timer.Window, timer.Id, timer.Internal);
    timer.Elapse = std::max(timer.Elapse, timer.Internal ? 0u : kMinTimerElapse);
    timer.Due = now + timer.Elapse;
    timer.Order = nextOrder_++;
    timers_.push_back(std::move(timer));
}

bool TimerTable::Kill(HWND window, UINT_PTR id, bool internal) {
    const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.Window == window && t.Id == id && t.Internal == internal;
    });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

void TimerTable::KillAll(HWND window) {
    std::erase_if(timers_, [&](const Timer& t) { return t.Window == window; });
}

std::optional<std::uint64_t> TimerTable::NextDue() const {
    std::optional<std::uint64_t> due;
    for (const Timer& t : timers_) {
        if (!due || t.Due < *due) {
            due = t.Due;
        }
    }
    return due;
}

std::optional<Timer> TimerTable::TakeDue(std::uint64_t limit, std::uint64_t notBefore) {
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->Due <= limit && (earliest == timers_.end() || it->Due < earliest->Due ||
                                 (it->Due == earliest->Due && it->Order < earliest->Order))) {
            earliest = it;
        }
    }
    if (earliest == timers_.end()) {
        return std::nullopt;
    }
    Timer fired = *earliest;
    if (fired.Internal) {
        timers_.erase(earliest);
    } else {
        // With a period of 100, a due time of 1000 and notBefore 1351, the next due time is
        // max(1100, 1351) = 1351.
        earliest->Due = std::max(earliest->Due + earliest->Elapse, notBefore);
        // A fresh order number puts the timer behind others already waiting for the same moment.
        earliest->Order = nextOrder_++;
    }
    return fired;
}

} // namespace nimbora::shell
