#pragma once
// The posted-message queue of the user-interface thread. Any thread may push; the
// user-interface thread pops and delivers. A GLib source dispatches it in a running loop.

#include "host/SystemServices.h"
#include "shell/veskelex/Backend.h"

#include <deque>
#include <functional>
#include <glib.h>
#include <mutex>
#include <optional>

namespace nimbora::shell {

struct Posted {
    HWND Window = nullptr;
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    std::function<void()> Task; // set for the shell's own tasks instead of a message
    InputToken Input = 0;       // the backend's press that this message comes from
};

class PostQueue {
public:
    PostQueue() = default;
    PostQueue(const PostQueue&) = delete;
    PostQueue& operator=(const PostQueue&) = delete;
    ~PostQueue();

    // Attaches the dispatching source to the context; `deliver` runs for each message.
    void Attach(GMainContext* context, std::function<void(Posted&)> deliver);
    void Detach(); // drops what is queued
    void Clear();  // drops what is queued

    void Push(Posted message); // any thread; wakes the loop
    // User-interface thread: takes the oldest message and counts it as in delivery until
    // Finished() is called.
    std::optional<Posted> Take();
    void Finished();
    // Waiting plus in delivery.
    std::size_t Pending() const;

private:
    struct Source;
    static gboolean Prepare(GSource* source, gint* timeout);
    static gboolean Check(GSource* source);
    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer);

    mutable std::mutex mutex_;
    std::deque<Posted> queue_;
    std::size_t inDelivery_ = 0;
    GMainContext* context_ = nullptr;
    GSource* source_ = nullptr;
    std::function<void(Posted&)> deliver_;
};

} // namespace nimbora::shell
