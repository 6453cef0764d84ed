#include "net/DownloadCancel.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace nimbora {
namespace {

std::atomic<bool> cancelled{false};

// The wakers of the transfers running now. The mutex also keeps a waker alive while it is
// called: its owner's destructor waits for the lock.
std::mutex& WakersMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<TCancelWaker*>& Wakers() {
    static std::vector<TCancelWaker*> wakers;
    return wakers;
}

} // namespace

void CancelDownloads() {
    std::lock_guard lock(WakersMutex());
    cancelled.store(true);
    for (TCancelWaker* waker : Wakers()) {
        waker->wake_();
    }
}

void AllowDownloads() {
    cancelled.store(false);
}

bool DownloadsCancelled() {
    return cancelled.load();
}

TCancelWaker::TCancelWaker(std::function<void()> wake) : wake_(std::move(wake)) {
    std::lock_guard lock(WakersMutex());
    Wakers().push_back(this);
}

TCancelWaker::~TCancelWaker() {
    std::lock_guard lock(WakersMutex());
    auto& wakers = Wakers();
    wakers.erase(std::remove(wakers.begin(), wakers.end(), this), wakers.end());
}

} // namespace nimbora
