#pragma once
// Stopping every download at once, so that stopping the module never waits on a dead server.
//
// CancelDownloads makes every running download fail at once and every later one fail at its
// start, until AllowDownloads. The module calls CancelDownloads before it waits for its
// refresh threads and AllowDownloads when it starts.

#include <functional>

namespace nimbora {

void CancelDownloads();
void AllowDownloads();
bool DownloadsCancelled();

// Registration of a running transfer: wake is called (from the cancelling thread) when
// downloads are cancelled while the registration lives, so that a transfer blocked in a wait
// notices at once. A registration made after the cancel is not woken; the transfer sees
// DownloadsCancelled instead.
class TCancelWaker {
public:
    explicit TCancelWaker(std::function<void()> wake);
    ~TCancelWaker();
    TCancelWaker(const TCancelWaker&) = delete;
    TCancelWaker& operator=(const TCancelWaker&) = delete;

private:
    std::function<void()> wake_;
    friend void CancelDownloads();
};

} // namespace nimbora
