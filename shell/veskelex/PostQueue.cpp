/*
 * Carries messages from any thread to the loop that runs the attached GLib source. Push queues
 * under mutex_ and wakes the context; Prepare and Check report whether anything waits, and
 * Dispatch takes messages and runs deliver_ on them. A message counts as pending until Finished,
 * so Pending covers the one being delivered.
 */
#include "shell/veskelex/PostQueue.h"

namespace nimbora::shell {

// Base must stay first: GLib allocates the block and hands back a GSource pointer, which the
// callbacks cast to Source to reach the queue.
struct PostQueue::Source {
    GSource Base;
    PostQueue* Queue;
};

namespace {
GSourceFuncs sourceFuncs = {};
}

PostQueue::~PostQueue() {
    Detach();
}

void PostQueue::Attach(GMainContext* context, std::function<void(Posted&)> deliver) {
    Detach();
    sourceFuncs.prepare = &PostQueue::Prepare;
    sourceFuncs.check = &PostQueue::Check;
    sourceFuncs.dispatch = &PostQueue::Dispatch;
    deliver_ = std::move(deliver);
    GSource* source = g_source_new(&sourceFuncs, sizeof(Source));
    reinterpret_cast<Source*>(source)->Queue = this;
    g_source_set_name(source, "veskel posted messages");
    g_source_attach(source, context);
    std::lock_guard lock(mutex_);
    context_ = context;
    source_ = source;
}

void PostQueue::Detach() {
    GSource* source = nullptr;
    // Declared outside the locked block, so the dropped tasks are destroyed after the mutex is
    // released and their destructors may call back into the queue.
    std::deque<Posted> dropped;
    {
        std::lock_guard lock(mutex_);
        source = source_;
        source_ = nullptr;
        context_ = nullptr;
        dropped.swap(queue_);
        inDelivery_ = 0;
    }
    if (source) {
        g_source_destroy(source);
        g_source_unref(source);
    }
}

void PostQueue::Clear() {
    std::deque<Posted> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
}

void PostQueue::Push(Posted message) {
    GMainContext* context = nullptr;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
        context = context_;
        if (context) {
            // Our own reference, taken under the lock, keeps the context alive for the wakeup even
            // if another thread detaches meanwhile.
            g_main_context_ref(context);
        }
    }
    if (context) {
        g_main_context_wakeup(context);
        g_main_context_unref(context);
    }
}

std::optional<Posted> PostQueue::Take() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        return std::nullopt;
    }
    Posted message = std::move(queue_.front());
    queue_.pop_front();
    ++inDelivery_;
    return message;
}

void PostQueue::Finished() {
    std::lock_guard lock(mutex_);
    // A Detach during delivery has already reset the count to 0; without this test the unsigned
    // value would wrap.
    if (inDelivery_ > 0) {
        --inDelivery_;
    }
}

std::size_t PostQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + inDelivery_;
}

gboolean PostQueue::Prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    PostQueue* self = reinterpret_cast<Source*>(source)->Queue;
    std::lock_guard lock(self->mutex_);
    return !self->queue_.empty();
}

gboolean PostQueue::Check(GSource* source) {
    PostQueue* self = reinterpret_cast<Source*>(source)->Queue;
    std::lock_guard lock(self->mutex_);
    return !self->queue_.empty();
}

gboolean PostQueue::Dispatch(GSource* source, GSourceFunc, gpointer) {
    PostQueue* self = reinterpret_cast<Source*>(source)->Queue;
    // Only what was queued before this dispatch, so that a message that posts itself again
    // cannot starve the rest of the loop.
    std::size_t count = 0;
    {
        std::lock_guard lock(self->mutex_);
        count = self->queue_.size();
    }
    while (count-- > 0) {
        std::optional<Posted> message = self->Take();
        if (!message) {
            break;
        }
        // Runs unlocked, so the handler may Push. If three messages each post another, this
        // dispatch delivers three and the next one the rest.
        self->deliver_(*message);
        self->Finished();
    }
    return G_SOURCE_CONTINUE;
}

} // namespace nimbora::shell
