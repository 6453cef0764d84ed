/*
 * Runs windows, messages, timers and painting on one GLib main context. Windows live in a map
 * keyed by handle, and changes to their place or visibility are passed to the backend as a
 * WindowView. Posted messages and tasks wait in posts_ and go out through DeliverPosted, timers
 * wait in timers_ and go out through Fire, and repaints gather in dirty_ until PaintDirty. With a
 * real clock one GLib timeout follows the earliest timer; with a manual one, timers fire from
 * Advance. Start supplies the backend and clock the other calls rely on.
 */
#include "shell/veskelex/WindowSystem.h"

#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/StandInBackend.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace nimbora::shell {
namespace {

// A window's rectangle stays in the coordinate range: an origin too far out for its extent
// is pulled in (stores can hold any number for a position).
LONG FittingOrigin(LONG origin, LONG extent) {
    // The test subtracts because origin + extent could itself overflow. With a 32-bit LONG, origin
    // 2147483600 and extent 100 give 2147483547, so the far edge lands exactly on the highest
    // value.
    constexpr LONG kHighest = std::numeric_limits<LONG>::max();
    return extent > 0 && origin > kHighest - extent ? kHighest - extent : origin;
}

} // namespace

WindowSystem* WindowSystem::TheSystem() {
    static WindowSystem* system = new WindowSystem; // never destroyed: plug-ins may outlive us
    return system;
}

// Never starts anything, so the caller has to handle a null result.
WindowSystem* WindowSystem::IfRunning() {
    WindowSystem* system = TheSystem();
    return system->Started() ? system : nullptr;
}

WindowSystem& WindowSystem::StartedOrStandIn() {
    WindowSystem* system = TheSystem();
    if (!system->Started()) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "veskelex: called before the shell started the window system; "
                                 "starting it without a display\n");
        }
        system->Start(std::make_unique<StandInBackend>(), ClockMode::Manual);
    }
    return *system;
}

void WindowSystem::Start(std::unique_ptr<Backend> backend, ClockMode clock) {
    // Starting again first takes down the old windows and backend, so the two backends never
    // overlap.
    if (Started()) {
        Shutdown();
    }
    // The calling thread becomes the user-interface thread that Send and MarkDirty check for.
    uiThread_ = std::this_thread::get_id();
    context_ = g_main_context_default();
    clock_ = std::make_unique<Clock>(clock);
    backend_ = std::move(backend);
    posts_.Attach(context_, [this](Posted& message) { DeliverPosted(message); });
    workers_.TakeBaseline();
    started_ = true;
}

void WindowSystem::Shutdown() {
    if (!Started()) {
        return;
    }
    // Cleared first, so that a MarkDirty made during the teardown is ignored and creates no new
    // paint source.
    started_ = false;
    posts_.Detach();
    if (realTimer_) {
        g_source_destroy(realTimer_);
        g_source_unref(realTimer_);
        realTimer_ = nullptr;
    }
    timers_.Clear();
    DropPaintSource();
    dirty_.clear();
    // Has to run while the backend still exists, since each skinned window's end is reported to
    // it. The handle counter is not reset, so handles from before a restart do not match new
    // windows.
    DestroyAll();
    menus_.Clear();
    input_.Reset();
    backend_.reset();
    pictures_.Clear();
}

// Unlike Shutdown, this leaves the backend, the clock and the started state in place, so new
// windows can be created straight away.
void WindowSystem::EndWindows() {
    posts_.Clear();
    timers_.Clear();
    // The table is empty by now, so this only removes a timeout that is still waiting.
    ArmRealTimer();
    DropPaintSource();
    dirty_.clear();
    DestroyAll();
    menus_.Clear();
    input_.Reset();
}

Backend& WindowSystem::DisplayBackend() {
    return *backend_;
}

bool WindowSystem::OnUiThread() const {
    return std::this_thread::get_id() == uiThread_;
}

int WindowSystem::PixelsPerInch() {
    return DisplayBackend().PixelsPerInch();
}

// Windows.

HWND WindowSystem::CreateWindow(WNDPROC proc, std::unique_ptr<SkinnedWindow> skin, RECT rect) {
    auto window = std::make_unique<ShellWindow>();
    // A handle is a running number and not an address, so a stale one is simply not found in the
    // map.
    window->Handle = reinterpret_cast<HWND>(nextHandle_);
    nextHandle_ += 4;
    window->Proc = proc;
    window->Rect = rect;
    window->Skin = std::move(skin);
    if (window->Skin) {
        // Only windows with a skin get a number and are announced to the backend; others just
        // receive messages.
        window->Number = nextNumber_++;
        window->Skin->Attach(window->Handle);
    }
    const HWND handle = window->Handle;
    ShellWindow* raw = window.get();
    {
        // The map is changed under the lock because IsWindow reads it under the same lock, and
        // Post relies on that. Find takes no lock, so it belongs on the thread that changes the
        // map.
        std::lock_guard lock(windowsMutex_);
        windows_.emplace(handle, std::move(window));
    }
    if (raw->Skin) {
        DisplayBackend().WindowCreated(View(*raw));
    }
    return handle;
}

ShellWindow* WindowSystem::Find(HWND handle) {
    // Windows being destroyed are still found, so a procedure handling WM_DESTROY can reach its
    // own data.
    const auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second.get();
}

bool WindowSystem::IsWindow(HWND handle) const {
    std::lock_guard lock(windowsMutex_);
    const auto it = windows_.find(handle);
    return it != windows_.end() && !it->second->Destroying;
}

SkinnedWindow* WindowSystem::Skin(HWND handle) {
    ShellWindow* window = Find(handle);
    return window ? window->Skin.get() : nullptr;
}

std::vector<HWND> WindowSystem::SkinnedWindows() const {
    std::vector<const ShellWindow*> skinned;
    for (const auto& [handle, window] : windows_) {
        if (window->Skin && !window->Destroying) {
            skinned.push_back(window.get());
        }
    }
    // The map is ordered by handle; sorting by number makes the creation order explicit.
    std::sort(skinned.begin(), skinned.end(),
              [](const ShellWindow* a, const ShellWindow* b) { return a->Number < b->Number; });
    std::vector<HWND> handles;
    for (const ShellWindow* window : skinned) {
        handles.push_back(window->Handle);
    }
    return handles;
}

HWND WindowSystem::WindowByNumber(int number) const {
    for (const auto& [handle, window] : windows_) {
        if (window->Skin && !window->Destroying && window->Number == number) {
            return handle;
        }
    }
    return nullptr;
}

bool WindowSystem::DestroyWindow(HWND handle) {
    ShellWindow* window = Find(handle);
    if (!window || window->Destroying) {
        return false;
    }
    {
        std::lock_guard lock(windowsMutex_);
        // Set before WM_DESTROY goes out: a second DestroyWindow from inside the procedure then
        // returns false, and posted messages for this window are dropped.
        window->Destroying = true;
    }
    if (window->Proc) {
        window->Proc(handle, WM_DESTROY, 0, 0);
    }
    // Done after the procedure has run, so timers and paint marks it made while handling
    // WM_DESTROY go too.
    timers_.KillAll(handle);
    input_.WindowGone(handle);
    dirty_.erase(handle);
    const bool skinned = window->Skin != nullptr;
    std::unique_ptr<ShellWindow> ended;
    {
        std::lock_guard lock(windowsMutex_);
        auto node = windows_.extract(handle);
        // The window is moved out under the lock but freed at the end of the function, after the
        // lock is released and the backend has been told.
        ended = std::move(node.mapped());
    }
    if (skinned) {
        DisplayBackend().WindowDestroyed(handle);
    }
    ArmRealTimer();
    return true; // `ended` and its window object go here
}

void WindowSystem::DestroyAll() {
    std::map<HWND, std::unique_ptr<ShellWindow>> ended;
    {
        std::lock_guard lock(windowsMutex_);
        // The map is emptied before anything is freed, so lookups made meanwhile find no window.
        // No WM_DESTROY is sent on this path, unlike in DestroyWindow.
        ended.swap(windows_);
    }
    for (const auto& [handle, window] : ended) {
        if (window->Skin && backend_) {
            backend_->WindowDestroyed(handle);
        }
    }
}

WindowView WindowSystem::View(const ShellWindow& window) const {
    WindowView v;
    v.Handle = window.Handle;
    v.Number = window.Number;
    v.Rect = window.Rect;
    v.Visible = window.Visible;
    v.Veiled = window.Veiled;
    if (window.Skin) {
        v.Flags = window.Skin->Flags();
        v.ZOrder = window.Skin->ZOrder();
        v.Transparent = window.Skin->Transparent();
    }
    return v;
}

void WindowSystem::NotifyChanged(HWND handle) {
    ShellWindow* window = Find(handle);
    if (window && window->Skin) {
        DisplayBackend().WindowChanged(View(*window));
    }
}

void WindowSystem::SetPosition(HWND handle, int x, int y) {
    ShellWindow* window = Find(handle);
    if (!window) {
        return;
    }
    const LONG width = window->Rect.right - window->Rect.left;
    const LONG height = window->Rect.bottom - window->Rect.top;
    // The size is kept and only the origin gives way when the far edge would leave the range.
    const LONG left = FittingOrigin(x, width);
    const LONG top = FittingOrigin(y, height);
    window->Rect = {left, top, left + width, top + height};
    NotifyChanged(handle);
}

void WindowSystem::SetSize(HWND handle, int width, int height) {
    ShellWindow* window = Find(handle);
    if (!window) {
        return;
    }
    // The origin is pulled in before the far edges are computed from it, so growing a window near
    // the limit moves it back.
    window->Rect.left = FittingOrigin(window->Rect.left, width);
    window->Rect.top = FittingOrigin(window->Rect.top, height);
    window->Rect.right = window->Rect.left + width;
    window->Rect.bottom = window->Rect.top + height;
    NotifyChanged(handle);
}

void WindowSystem::SetVisible(HWND handle, bool visible) {
    ShellWindow* window = Find(handle);
    // Setting the same state again tells the backend nothing.
    if (!window || window->Visible == visible) {
        return;
    }
    window->Visible = visible;
    NotifyChanged(handle);
}

void WindowSystem::SetVeiled(HWND handle, bool veiled) {
    ShellWindow* window = Find(handle);
    if (!window || window->Veiled == veiled) {
        return;
    }
    window->Veiled = veiled;
    NotifyChanged(handle);
}

// Messages.

LRESULT WindowSystem::Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OnUiThread()) {
        return 0; // only the user-interface thread runs window procedures
    }
    // A window being destroyed still receives sent messages, whereas posted ones are dropped by
    // then.
    ShellWindow* window = Find(handle);
    if (!window || !window->Proc) {
        return 0;
    }
    return window->Proc(handle, message, wParam, lParam);
}

bool WindowSystem::Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window is checked here for the caller's answer and again at delivery, since it can go in
    // between.
    if (!IsWindow(handle)) {
        return false;
    }
    posts_.Push(Posted{handle, message, wParam, lParam, {}, 0});
    return true;
}

bool WindowSystem::PostInput(HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                             InputToken input) {
    if (!IsWindow(handle)) {
        return false;
    }
    // The token travels with the message and is held in delivering_ while the procedure runs.
    posts_.Push(Posted{handle, message, wParam, lParam, {}, input});
    return true;
}

void WindowSystem::PostTask(std::function<void()> task) {
    // A task has no window, so it runs even when no window exists.
    posts_.Push(Posted{nullptr, 0, 0, 0, std::move(task), 0});
}

void WindowSystem::DeliverPosted(Posted& message) {
    if (message.Task) {
        message.Task();
        return;
    }
    // A message for a window that has gone since it was posted is dropped.
    ShellWindow* window = Find(message.Window);
    if (window && !window->Destroying && window->Proc) {
        const InputToken outer = delivering_; // a modal loop delivers inside a delivery
        delivering_ = message.Input;
        window->Proc(message.Window, message.Message, message.WParam, message.LParam);
        // If a message with token 7 runs a modal loop that delivers a plain post, delivering_ goes
        // 7, 0, and back to 7 for the rest of the outer call.
        delivering_ = outer;
    }
}

std::size_t WindowSystem::Drain(std::size_t limit) {
    std::size_t delivered = 0;
    // Messages posted during a delivery count as well, so the limit also ends a drain in which
    // each message posts another.
    while (delivered < limit) {
        std::optional<Posted> message = posts_.Take();
        if (!message) {
            break;
        }
        DeliverPosted(*message);
        posts_.Finished();
        ++delivered;
    }
    return delivered;
}

// Timers.

UINT_PTR WindowSystem::SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window != nullptr && !Find(window)) {
        return 0;
    }
    if (window == nullptr) {
        // A timer without a window gets an id of its own.
        static UINT_PTR nextId = 0x7F00;
        // The id passed in is ignored; the first such timer gets 0x7F01. Without this, all timers
        // with a null window and the same id would replace one another.
        id = ++nextId;
    }
    Timer timer;
    timer.Window = window;
    timer.Id = id;
    timer.Elapse = elapse;
    timer.Proc = proc;
    timers_.Set(std::move(timer), clock_->Now());
    ArmRealTimer();
    // Zero means failure, so a window's timer with id 0 answers 1. It is still stored under 0, the
    // id KillTimer needs.
    return id != 0 ? id : 1;
}

bool WindowSystem::KillTimer(HWND window, UINT_PTR id) {
    const bool killed = timers_.Kill(window, id, false);
    ArmRealTimer();
    return killed;
}

void WindowSystem::SetInternalTimer(HWND window, UINT_PTR key, UINT elapse,
                                    std::function<void()> action) {
    Timer timer;
    timer.Window = window;
    timer.Id = key;
    // The flag is part of the key, so an internal timer never replaces a plug-in timer with the
    // same id, and it is exempt from the shortest period.
    timer.Internal = true;
    timer.Elapse = elapse;
    timer.Action = std::move(action);
    timers_.Set(std::move(timer), clock_->Now());
    ArmRealTimer();
}

void WindowSystem::KillInternalTimer(HWND window, UINT_PTR key) {
    timers_.Kill(window, key, true);
    ArmRealTimer();
}

void WindowSystem::Fire(const Timer& timer) {
    // The timer is the copy TakeDue returned, so its callback may set or kill timers, itself
    // included. A callback takes precedence over a WM_TIMER message.
    if (timer.Internal) {
        timer.Action();
    } else if (timer.Proc) {
        timer.Proc(timer.Window, WM_TIMER, timer.Id, static_cast<DWORD>(clock_->Now()));
    } else if (timer.Window) {
        Send(timer.Window, WM_TIMER, timer.Id, 0);
    }
}

void WindowSystem::Advance(std::uint64_t milliseconds) {
    if (clock_->Mode() != ClockMode::Manual) {
        return;
    }
    const std::uint64_t target = clock_->Now() + milliseconds;
    // Messages already waiting are delivered before time moves.
    Drain();
    while (std::optional<Timer> timer = timers_.TakeDue(target)) {
        // The clock steps to each due time, so a callback sees its own moment. From 0,
        // Advance(250) fires a timer of period 100 at 100 and at 200, then leaves the clock at
        // 250.
        clock_->AdvanceTo(timer->Due);
        Fire(*timer);
        Drain();
    }
    clock_->AdvanceTo(target);
}

void WindowSystem::FireDueTimers(std::uint64_t now) {
    // Passing now + 1 puts a repeating timer past this round: with period 10, due 100 and now 500
    // it fires once and is next due at 501.
    while (std::optional<Timer> timer = timers_.TakeDue(now, now + 1)) {
        Fire(*timer);
    }
}

gboolean WindowSystem::OnRealTimer(gpointer data) {
    auto* self = static_cast<WindowSystem*>(data);
    // The reference is dropped and the pointer cleared before any callback runs. A callback that
    // sets a timer calls ArmRealTimer, which would otherwise destroy and release this source a
    // second time.
    g_source_unref(self->realTimer_);
    self->realTimer_ = nullptr;
    self->FireDueTimers(self->clock_->Now());
    self->ArmRealTimer();
    return G_SOURCE_REMOVE;
}

void WindowSystem::ArmRealTimer() {
    // There is no clock before the first Start, and a manual clock needs no timeout.
    if (!clock_ || clock_->Mode() != ClockMode::Real) {
        return;
    }
    if (realTimer_) {
        g_source_destroy(realTimer_);
        g_source_unref(realTimer_);
        realTimer_ = nullptr;
    }
    // Only the earliest timer has a GLib source, so this has to be called after each change to the
    // table.
    const std::optional<std::uint64_t> due = timers_.NextDue();
    if (!due) {
        return;
    }
    const std::uint64_t now = clock_->Now();
    // The times are unsigned, so an overdue timer must be caught here or the difference would wrap
    // to a huge delay.
    const std::uint64_t delay = *due > now ? *due - now : 0;
    realTimer_ =
        g_timeout_source_new(static_cast<guint>(std::min<std::uint64_t>(delay, G_MAXUINT)));
    g_source_set_callback(realTimer_, &WindowSystem::OnRealTimer, this, nullptr);
    g_source_attach(realTimer_, context_);
}

// Idle.

bool WindowSystem::Idle() {
    // Workers first: a worker posts before it ends, so once none runs, whatever they posted
    // is in the queue. The other order misses a post made between the two looks.
    return workers_.Running() == 0 && posts_.Pending() == 0;
}

bool WindowSystem::WaitIdle(unsigned timeoutMilliseconds) {
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMilliseconds} * 1000;
    for (;;) {
        // Comes before the deadline check, so even a timeout of 0 delivers what is waiting once.
        Drain();
        if (Idle()) {
            // Painting before the return means the caller sees the windows up to date.
            PaintDirty();
            return true;
        }
        if (g_get_monotonic_time() >= deadline) {
            return false;
        }
        // A posted message wakes the loop at once; the end of a thread has no event, so look
        // again after a short while.
        GSource* tick = g_timeout_source_new(5);
        g_source_set_callback(
            tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        // The callback does nothing; the source exists to end the blocking iteration below. That
        // iteration can also run timers and paints.
        g_source_attach(tick, context_);
        g_main_context_iteration(context_, TRUE);
        g_source_destroy(tick);
        g_source_unref(tick);
    }
}

// Painting.

void WindowSystem::MarkDirty(HWND handle) {
    if (!Started() || !OnUiThread()) {
        return;
    }
    // A window marked several times before the next paint is painted once.
    dirty_.insert(handle);
    if (!paintSource_) {
        paintSource_ = g_idle_source_new();
        // Idle priority lets due timeouts run before a repaint.
        g_source_set_priority(paintSource_, G_PRIORITY_DEFAULT_IDLE);
        g_source_set_callback(paintSource_, &WindowSystem::OnPaintIdle, this, nullptr);
        g_source_attach(paintSource_, context_);
    }
}

void WindowSystem::PaintDirty() {
    DropPaintSource();
    std::set<HWND> dirty;
    // The set is swapped out first, so a window marked by a Paint lands in the new set and is
    // painted in a later pass.
    dirty.swap(dirty_);
    for (const HWND handle : dirty) {
        ShellWindow* window = Find(handle);
        // A hidden window loses its mark here, so it needs a new MarkDirty to be painted once
        // shown.
        if (window && window->Skin && window->Visible && !window->Destroying) {
            window->Skin->Paint();
        }
    }
}

gboolean WindowSystem::OnPaintIdle(gpointer data) {
    static_cast<WindowSystem*>(data)->PaintDirty();
    return G_SOURCE_REMOVE;
}

void WindowSystem::DropPaintSource() {
    if (paintSource_) {
        g_source_destroy(paintSource_);
        // Destroying takes the source off the context; the reference from its creation has to be
        // released separately.
        g_source_unref(paintSource_);
        paintSource_ = nullptr;
    }
}

} // namespace nimbora::shell
