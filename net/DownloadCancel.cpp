/*
 * Wakes registered transfers under the mutex that registration and removal also take.
 */
#include "net/DownloadCancel.h"

#include <algorithm>

namespace nimbora {

void TDownloadCancel::Cancel() {
    std::lock_guard lock(mutex_);
    // Set before the wakes, so a woken transfer already sees Cancelled.
    cancelled_.store(true);
    for (TCancelWaker* waker : wakers_) {
        // The mutex is held here: wake_ must not create or destroy a waker of this switch.
        waker->wake_();
    }
}

TCancelWaker::TCancelWaker(TDownloadCancel* cancel, std::function<void()> wake)
    : cancel_(cancel), wake_(std::move(wake)) {
    if (cancel_ != nullptr) {
        std::lock_guard lock(cancel_->mutex_);
        cancel_->wakers_.push_back(this);
    }
}

TCancelWaker::~TCancelWaker() {
    if (cancel_ != nullptr) {
        std::lock_guard lock(cancel_->mutex_);
        auto& wakers = cancel_->wakers_;
        wakers.erase(std::remove(wakers.begin(), wakers.end(), this), wakers.end());
    }
}

} // namespace nimbora
