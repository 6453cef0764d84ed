#include "window/RetrySchedule.h"

#include <algorithm>
#include <array>

namespace nimbora {
namespace {

constexpr std::uint32_t kMinute = 60 * 1000;
constexpr std::array<std::uint32_t, 6> kWaits = {1 * kMinute,  2 * kMinute,  5 * kMinute,
                                                 10 * kMinute, 20 * kMinute, 30 * kMinute};
// The timer ticks every 59 s: a try whose time is this near counts as due, so that a wait
// of one minute is not stretched to two.
constexpr std::uint32_t kSlack = 30 * 1000;

} // namespace

std::uint32_t TRetrySchedule::WaitAfter(int failures) {
    const auto index = static_cast<std::size_t>(std::clamp(failures, 1, int{kWaits.size()}) - 1);
    return kWaits[index];
}

void TRetrySchedule::Failed(std::uint32_t now) {
    failures_ = std::min(failures_ + 1, int{kWaits.size()});
    failedAt_ = now;
}

void TRetrySchedule::Succeeded() {
    failures_ = 0;
}

std::optional<std::uint32_t> TRetrySchedule::WaitLeft(std::uint32_t now) const {
    if (failures_ == 0) {
        return std::nullopt;
    }
    const std::uint32_t elapsed = now - failedAt_; // unsigned: right across the wrap
    const std::uint32_t wait = WaitAfter(failures_);
    return elapsed >= wait ? 0 : wait - elapsed;
}

bool TRetrySchedule::Due(std::uint32_t now) const {
    const std::optional<std::uint32_t> left = WaitLeft(now);
    return left && *left <= kSlack;
}

} // namespace nimbora
