#pragma once
// The window system of the shell, on a GLib main loop owned by the user-interface thread:
// window handles, message delivery (sent and posted), timers on the shell's clock, and the
// display backend. One per process.
//
// Painting: Redraw and showing compose a window at once. Any other change to a window's
// layers marks it dirty; dirty visible windows are composed when the loop has nothing else
// to do (an idle source), when waitIdle reaches idle, and on paintDirty (a driver calls it
// before it reads images). So a change shows without Redraw, and many changes in one turn
// of the loop cost one composition.
//
// Idle: no posted message is waiting or being delivered, and no worker thread runs. A worker
// is a thread that did not exist when the window system started, other than GLib's own
// service threads; the plug-in's refresh threads are such workers.

#include "host/SystemServices.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/Clock.h"
#include "shell/veskelex/InputRouter.h"
#include "shell/veskelex/PictureCache.h"
#include "shell/veskelex/PopupMenu.h"
#include "shell/veskelex/PostQueue.h"
#include "shell/veskelex/ShellWindow.h"
#include "shell/veskelex/TimerTable.h"
#include "shell/veskelex/WorkerWatch.h"

#include <atomic>
#include <glib.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace nimbora {

class WindowSystem {
public:
    // The process's window system. The shell starts it (start) before it loads a plug-in. A
    // call into the library before that is a fault of the caller: it is reported once on
    // standard error and the system is then started on the calling thread with a stand-in
    // backend (StandInBackend.h) and a manual clock, so that the call still has a system to work
    // on.
    static WindowSystem& get();
    // The process's window system, started or not; never starts it. The shell starts it
    // through this.
    static WindowSystem& Instance() { return *TheSystem(); }
    // The process's window system when it runs, else null; never starts one. For the calls
    // that may come from any thread.
    static WindowSystem* running();

    // Binds the calling thread as the user-interface thread. A running system is shut down
    // first.
    void start(std::unique_ptr<Backend> backend, ClockMode clock);
    // Ends every window without calling its window procedure (the code behind it may be
    // gone), drops timers, posted messages and menus, and the backend.
    void shutdown();
    bool started() const { return started_; }
    // Ends every window, timer, menu and posted message as shutdown does, and keeps running.
    void endWindows();

    Backend& backend();
    GMainContext* context() const { return context_; }
    bool onUiThread() const;
    Clock& clock() { return *clock_; }
    InputRouter& input() { return input_; }
    MenuTable& menus() { return menus_; }
    // Pictures shared by every window (dropped at shutdown).
    PictureCache& pictures() { return pictures_; }
    int pixelsPerInch();

    // Windows.
    HWND createWindow(WNDPROC proc, std::unique_ptr<SkinnedWindow> skin, RECT rect);
    ShellWindow* find(HWND handle);
    bool isWindow(HWND handle) const; // any thread
    SkinnedWindow* skin(HWND handle);
    // Skinned windows in creation order.
    std::vector<HWND> skinnedWindows() const;
    HWND windowByNumber(int number) const;
    bool destroyWindow(HWND handle);
    WindowView view(const ShellWindow& window) const;
    void notifyChanged(HWND handle);
    void setPosition(HWND handle, int x, int y);
    void setSize(HWND handle, int width, int height);
    void setVisible(HWND handle, bool visible);
    void setVeiled(HWND handle, bool veiled);

    // Messages.
    LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam); // any thread
    // A task for the user-interface thread, queued behind the posted messages.
    void postTask(std::function<void()> task);
    // Delivers posted messages until none is waiting (at most `limit`); returns how many.
    std::size_t drain(std::size_t limit = 1000000);
    std::size_t pendingPosts() const { return posts_.pending(); }

    // Timers.
    UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool killTimer(HWND window, UINT_PTR id);
    // An internal one-shot timer (hover tracking); replaces one of the same key.
    void setInternalTimer(HWND window, UINT_PTR key, UINT elapse, std::function<void()> action);
    void killInternalTimer(HWND window, UINT_PTR key);
    // Manual clock: moves time forward, firing due timers in due order and delivering the
    // messages they post before the next one fires.
    void advance(std::uint64_t milliseconds);

    // Idle as defined above; waitIdle runs the loop until idle or the real-time limit passes.
    bool idle();
    bool waitIdle(unsigned timeoutMilliseconds);
    int runningWorkers() { return workers_.running(); }

    // Painting (see above). markDirty: user-interface thread; calls from elsewhere are
    // ignored. paintDirty composes every dirty visible window now; a hidden one is composed
    // when it is shown.
    void markDirty(HWND handle);
    void paintDirty();

private:
    WindowSystem() = default;
    static WindowSystem* TheSystem();
    void fire(const Timer& timer);
    void fireDueTimers(std::uint64_t now);
    void armRealTimer();
    void deliverPosted(Posted& message);
    void destroyAll();
    static gboolean OnRealTimer(gpointer self);
    static gboolean OnPaintIdle(gpointer self);
    void dropPaintSource();

    std::atomic<bool> started_ = false;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Clock> clock_;
    GMainContext* context_ = nullptr;
    std::thread::id uiThread_;

    mutable std::mutex windowsMutex_; // guards windows_ for isWindow from other threads
    std::map<HWND, std::unique_ptr<ShellWindow>> windows_;
    std::uintptr_t nextHandle_ = 0x10010;
    int nextNumber_ = 1;

    PostQueue posts_;
    TimerTable timers_;
    GSource* realTimer_ = nullptr;
    std::set<HWND> dirty_;
    GSource* paintSource_ = nullptr;
    InputRouter input_;
    MenuTable menus_;
    WorkerWatch workers_;
    PictureCache pictures_;
};

} // namespace nimbora
