#include "shell/veskelex/WindowSystem.h"

#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/StandInBackend.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace nimbora {
namespace {

// A window's rectangle stays in the coordinate range: an origin too far out for its extent
// is pulled in (stores can hold any number for a position).
LONG FittingOrigin(LONG origin, LONG extent) {
    constexpr LONG kHighest = std::numeric_limits<LONG>::max();
    return extent > 0 && origin > kHighest - extent ? kHighest - extent : origin;
}

} // namespace

WindowSystem* WindowSystem::TheSystem() {
    static WindowSystem* system = new WindowSystem; // never destroyed: plug-ins may outlive us
    return system;
}

WindowSystem* WindowSystem::running() {
    WindowSystem* system = TheSystem();
    return system->started() ? system : nullptr;
}

WindowSystem& WindowSystem::get() {
    WindowSystem* system = TheSystem();
    if (!system->started()) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "veskelex: called before the shell started the window system; "
                                 "starting it without a display\n");
        }
        system->start(std::make_unique<StandInBackend>(), ClockMode::Manual);
    }
    return *system;
}

void WindowSystem::start(std::unique_ptr<Backend> backend, ClockMode clock) {
    if (started()) {
        shutdown();
    }
    uiThread_ = std::this_thread::get_id();
    context_ = g_main_context_default();
    clock_ = std::make_unique<Clock>(clock);
    backend_ = std::move(backend);
    posts_.attach(context_, [this](Posted& message) { deliverPosted(message); });
    workers_.takeBaseline();
    started_ = true;
}

void WindowSystem::shutdown() {
    if (!started()) {
        return;
    }
    started_ = false;
    posts_.detach();
    if (realTimer_) {
        g_source_destroy(realTimer_);
        g_source_unref(realTimer_);
        realTimer_ = nullptr;
    }
    timers_.clear();
    dropPaintSource();
    dirty_.clear();
    destroyAll();
    menus_.clear();
    input_.reset();
    backend_.reset();
    pictures_.Clear();
}

void WindowSystem::endWindows() {
    posts_.clear();
    timers_.clear();
    armRealTimer();
    dropPaintSource();
    dirty_.clear();
    destroyAll();
    menus_.clear();
    input_.reset();
}

Backend& WindowSystem::backend() {
    return *backend_;
}

bool WindowSystem::onUiThread() const {
    return std::this_thread::get_id() == uiThread_;
}

int WindowSystem::pixelsPerInch() {
    return backend().PixelsPerInch();
}

// Windows.

HWND WindowSystem::createWindow(WNDPROC proc, std::unique_ptr<SkinnedWindow> skin, RECT rect) {
    auto window = std::make_unique<ShellWindow>();
    window->handle = reinterpret_cast<HWND>(nextHandle_);
    nextHandle_ += 4;
    window->proc = proc;
    window->rect = rect;
    window->skin = std::move(skin);
    if (window->skin) {
        window->number = nextNumber_++;
        window->skin->attach(window->handle);
    }
    const HWND handle = window->handle;
    ShellWindow* raw = window.get();
    {
        std::lock_guard lock(windowsMutex_);
        windows_.emplace(handle, std::move(window));
    }
    if (raw->skin) {
        backend().WindowCreated(view(*raw));
    }
    return handle;
}

ShellWindow* WindowSystem::find(HWND handle) {
    const auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second.get();
}

bool WindowSystem::isWindow(HWND handle) const {
    std::lock_guard lock(windowsMutex_);
    const auto it = windows_.find(handle);
    return it != windows_.end() && !it->second->destroying;
}

SkinnedWindow* WindowSystem::skin(HWND handle) {
    ShellWindow* window = find(handle);
    return window ? window->skin.get() : nullptr;
}

std::vector<HWND> WindowSystem::skinnedWindows() const {
    std::vector<const ShellWindow*> skinned;
    for (const auto& [handle, window] : windows_) {
        if (window->skin && !window->destroying) {
            skinned.push_back(window.get());
        }
    }
    std::sort(skinned.begin(), skinned.end(),
              [](const ShellWindow* a, const ShellWindow* b) { return a->number < b->number; });
    std::vector<HWND> handles;
    for (const ShellWindow* window : skinned) {
        handles.push_back(window->handle);
    }
    return handles;
}

HWND WindowSystem::windowByNumber(int number) const {
    for (const auto& [handle, window] : windows_) {
        if (window->skin && !window->destroying && window->number == number) {
            return handle;
        }
    }
    return nullptr;
}

bool WindowSystem::destroyWindow(HWND handle) {
    ShellWindow* window = find(handle);
    if (!window || window->destroying) {
        return false;
    }
    {
        std::lock_guard lock(windowsMutex_);
        window->destroying = true;
    }
    if (window->proc) {
        window->proc(handle, WM_DESTROY, 0, 0);
    }
    timers_.killAll(handle);
    input_.windowGone(handle);
    dirty_.erase(handle);
    const bool skinned = window->skin != nullptr;
    std::unique_ptr<ShellWindow> ended;
    {
        std::lock_guard lock(windowsMutex_);
        auto node = windows_.extract(handle);
        ended = std::move(node.mapped());
    }
    if (skinned) {
        backend().WindowDestroyed(handle);
    }
    armRealTimer();
    return true; // `ended` and its window object go here
}

void WindowSystem::destroyAll() {
    std::map<HWND, std::unique_ptr<ShellWindow>> ended;
    {
        std::lock_guard lock(windowsMutex_);
        ended.swap(windows_);
    }
    for (const auto& [handle, window] : ended) {
        if (window->skin && backend_) {
            backend_->WindowDestroyed(handle);
        }
    }
}

WindowView WindowSystem::view(const ShellWindow& window) const {
    WindowView v;
    v.handle = window.handle;
    v.number = window.number;
    v.rect = window.rect;
    v.visible = window.visible;
    v.veiled = window.veiled;
    if (window.skin) {
        v.flags = window.skin->flags();
        v.zOrder = window.skin->zOrder();
        v.transparent = window.skin->transparent();
    }
    return v;
}

void WindowSystem::notifyChanged(HWND handle) {
    ShellWindow* window = find(handle);
    if (window && window->skin) {
        backend().WindowChanged(view(*window));
    }
}

void WindowSystem::setPosition(HWND handle, int x, int y) {
    ShellWindow* window = find(handle);
    if (!window) {
        return;
    }
    const LONG width = window->rect.right - window->rect.left;
    const LONG height = window->rect.bottom - window->rect.top;
    const LONG left = FittingOrigin(x, width);
    const LONG top = FittingOrigin(y, height);
    window->rect = {left, top, left + width, top + height};
    notifyChanged(handle);
}

void WindowSystem::setSize(HWND handle, int width, int height) {
    ShellWindow* window = find(handle);
    if (!window) {
        return;
    }
    window->rect.left = FittingOrigin(window->rect.left, width);
    window->rect.top = FittingOrigin(window->rect.top, height);
    window->rect.right = window->rect.left + width;
    window->rect.bottom = window->rect.top + height;
    notifyChanged(handle);
}

void WindowSystem::setVisible(HWND handle, bool visible) {
    ShellWindow* window = find(handle);
    if (!window || window->visible == visible) {
        return;
    }
    window->visible = visible;
    notifyChanged(handle);
}

void WindowSystem::setVeiled(HWND handle, bool veiled) {
    ShellWindow* window = find(handle);
    if (!window || window->veiled == veiled) {
        return;
    }
    window->veiled = veiled;
    notifyChanged(handle);
}

// Messages.

LRESULT WindowSystem::send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!onUiThread()) {
        return 0; // only the user-interface thread runs window procedures
    }
    ShellWindow* window = find(handle);
    if (!window || !window->proc) {
        return 0;
    }
    return window->proc(handle, message, wParam, lParam);
}

bool WindowSystem::post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isWindow(handle)) {
        return false;
    }
    posts_.push(Posted{handle, message, wParam, lParam, {}});
    return true;
}

void WindowSystem::postTask(std::function<void()> task) {
    posts_.push(Posted{nullptr, 0, 0, 0, std::move(task)});
}

void WindowSystem::deliverPosted(Posted& message) {
    if (message.task) {
        message.task();
        return;
    }
    // A message for a window that has gone since it was posted is dropped.
    ShellWindow* window = find(message.window);
    if (window && !window->destroying && window->proc) {
        window->proc(message.window, message.message, message.wParam, message.lParam);
    }
}

std::size_t WindowSystem::drain(std::size_t limit) {
    std::size_t delivered = 0;
    while (delivered < limit) {
        std::optional<Posted> message = posts_.take();
        if (!message) {
            break;
        }
        deliverPosted(*message);
        posts_.finished();
        ++delivered;
    }
    return delivered;
}

// Timers.

UINT_PTR WindowSystem::setTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window != nullptr && !find(window)) {
        return 0;
    }
    if (window == nullptr) {
        // A timer without a window gets an id of its own.
        static UINT_PTR nextId = 0x7F00;
        id = ++nextId;
    }
    Timer timer;
    timer.window = window;
    timer.id = id;
    timer.elapse = elapse;
    timer.proc = proc;
    timers_.set(std::move(timer), clock_->now());
    armRealTimer();
    return id != 0 ? id : 1;
}

bool WindowSystem::killTimer(HWND window, UINT_PTR id) {
    const bool killed = timers_.kill(window, id, false);
    armRealTimer();
    return killed;
}

void WindowSystem::setInternalTimer(HWND window, UINT_PTR key, UINT elapse,
                                    std::function<void()> action) {
    Timer timer;
    timer.window = window;
    timer.id = key;
    timer.internal = true;
    timer.elapse = elapse;
    timer.action = std::move(action);
    timers_.set(std::move(timer), clock_->now());
    armRealTimer();
}

void WindowSystem::killInternalTimer(HWND window, UINT_PTR key) {
    timers_.kill(window, key, true);
    armRealTimer();
}

void WindowSystem::fire(const Timer& timer) {
    if (timer.internal) {
        timer.action();
    } else if (timer.proc) {
        timer.proc(timer.window, WM_TIMER, timer.id, static_cast<DWORD>(clock_->now()));
    } else if (timer.window) {
        send(timer.window, WM_TIMER, timer.id, 0);
    }
}

void WindowSystem::advance(std::uint64_t milliseconds) {
    if (clock_->mode() != ClockMode::Manual) {
        return;
    }
    const std::uint64_t target = clock_->now() + milliseconds;
    drain();
    while (std::optional<Timer> timer = timers_.takeDue(target)) {
        clock_->advanceTo(timer->due);
        fire(*timer);
        drain();
    }
    clock_->advanceTo(target);
}

void WindowSystem::fireDueTimers(std::uint64_t now) {
    while (std::optional<Timer> timer = timers_.takeDue(now, now + 1)) {
        fire(*timer);
    }
}

gboolean WindowSystem::OnRealTimer(gpointer data) {
    auto* self = static_cast<WindowSystem*>(data);
    g_source_unref(self->realTimer_);
    self->realTimer_ = nullptr;
    self->fireDueTimers(self->clock_->now());
    self->armRealTimer();
    return G_SOURCE_REMOVE;
}

void WindowSystem::armRealTimer() {
    if (!clock_ || clock_->mode() != ClockMode::Real) {
        return;
    }
    if (realTimer_) {
        g_source_destroy(realTimer_);
        g_source_unref(realTimer_);
        realTimer_ = nullptr;
    }
    const std::optional<std::uint64_t> due = timers_.nextDue();
    if (!due) {
        return;
    }
    const std::uint64_t now = clock_->now();
    const std::uint64_t delay = *due > now ? *due - now : 0;
    realTimer_ =
        g_timeout_source_new(static_cast<guint>(std::min<std::uint64_t>(delay, G_MAXUINT)));
    g_source_set_callback(realTimer_, &WindowSystem::OnRealTimer, this, nullptr);
    g_source_attach(realTimer_, context_);
}

// Idle.

bool WindowSystem::idle() {
    // Workers first: a worker posts before it ends, so once none runs, whatever they posted
    // is in the queue. The other order misses a post made between the two looks.
    return workers_.running() == 0 && posts_.pending() == 0;
}

bool WindowSystem::waitIdle(unsigned timeoutMilliseconds) {
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMilliseconds} * 1000;
    for (;;) {
        drain();
        if (idle()) {
            paintDirty();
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
        g_source_attach(tick, context_);
        g_main_context_iteration(context_, TRUE);
        g_source_destroy(tick);
        g_source_unref(tick);
    }
}

// Painting.

void WindowSystem::markDirty(HWND handle) {
    if (!started() || !onUiThread()) {
        return;
    }
    dirty_.insert(handle);
    if (!paintSource_) {
        paintSource_ = g_idle_source_new();
        g_source_set_priority(paintSource_, G_PRIORITY_DEFAULT_IDLE);
        g_source_set_callback(paintSource_, &WindowSystem::OnPaintIdle, this, nullptr);
        g_source_attach(paintSource_, context_);
    }
}

void WindowSystem::paintDirty() {
    dropPaintSource();
    std::set<HWND> dirty;
    dirty.swap(dirty_);
    for (const HWND handle : dirty) {
        ShellWindow* window = find(handle);
        if (window && window->skin && window->visible && !window->destroying) {
            window->skin->paint();
        }
    }
}

gboolean WindowSystem::OnPaintIdle(gpointer data) {
    static_cast<WindowSystem*>(data)->paintDirty();
    return G_SOURCE_REMOVE;
}

void WindowSystem::dropPaintSource() {
    if (paintSource_) {
        g_source_destroy(paintSource_);
        g_source_unref(paintSource_);
        paintSource_ = nullptr;
    }
}

} // namespace nimbora
