#pragma once
// A switch that stops a set of downloads at once, so that stopping the module never waits on
// a dead server. Cancel makes every running download of the switch fail at once and every
// later one fail at its start; there is no way back: the module owns one switch for as long
// as it runs, and a new start has a new one.
//
// Threads: any thread. A switch outlives the downloads that use it.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace nimbora {

class TCancelWaker;

class TDownloadCancel {
public:
    TDownloadCancel() = default;
    TDownloadCancel(const TDownloadCancel&) = delete;
    TDownloadCancel& operator=(const TDownloadCancel&) = delete;

    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

private:
    friend class TCancelWaker;
    std::atomic<bool> cancelled_{false};
    // The wakers of the transfers running now. The mutex also keeps a waker alive while it
    // is called: its owner's destructor waits for the lock.
    std::mutex mutex_;
    std::vector<TCancelWaker*> wakers_;
};

// Registration of a running transfer with a switch: wake is called (from the cancelling
// thread) when the switch is cancelled while the registration lives, so that a transfer
// blocked in a wait notices at once. A registration made after the cancel is not woken; the
// transfer sees Cancelled instead. With no switch it does nothing.
class TCancelWaker {
public:
    TCancelWaker(TDownloadCancel* cancel, std::function<void()> wake);
    ~TCancelWaker();
    TCancelWaker(const TCancelWaker&) = delete;
    TCancelWaker& operator=(const TCancelWaker&) = delete;

private:
    friend class TDownloadCancel;
    TDownloadCancel* cancel_;
    std::function<void()> wake_;
};

} // namespace nimbora
