#pragma once
// The window system of the shell, on a GLib main loop owned by the user-interface thread:
// window handles, message delivery (sent and posted), timers on the shell's clock, and the
// display backend. One per process.
//
// Painting: Redraw and showing compose a window at once. Any other change to a window's
// layers marks it dirty; dirty visible windows are composed when the loop has nothing else
// to do (an idle source), when WaitIdle reaches idle, and on PaintDirty (a driver calls it
// before it reads images). So a change shows without Redraw, and many changes in one turn
// of the loop cost one composition.
//
// Idle: no posted message is waiting or being delivered, and no worker thread runs. A worker
// is a thread that did not exist when the window system started, other than GLib's own
// service threads; the plug-in's refresh threads are such workers.

#include "host/SystemServices.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"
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

namespace nimbora::shell {

class WindowSystem final : public BackendHost {
public:
    // The process's window system. The shell starts it (Start) before it loads a plug-in. A
    // call into the library before that is a fault of the caller: it is reported once on
    // standard error and the system is then started on the calling thread with a stand-in
    // backend (StandInBackend.h) and a manual clock, so that the call still has a system to work
    // on.
    static WindowSystem& StartedOrStandIn();
    // The process's window system, started or not; never starts it. The shell starts it
    // through this.
    static WindowSystem& WithoutStarting() { return *TheSystem(); }
    // The process's window system when it runs, else null; never starts one. For the calls
    // that may come from any thread.
    static WindowSystem* IfRunning();

    // Binds the calling thread as the user-interface thread. A running system is shut down
    // first.
    void Start(std::unique_ptr<Backend> backend, ClockMode clock);
    // Ends every window without calling its window procedure (the code behind it may be
    // gone), drops timers, posted messages and menus, and the backend.
    void Shutdown();
    bool Started() const { return started_; }
    // Ends every window, timer, menu and posted message as shutdown does, and keeps running.
    void EndWindows();

    Backend& DisplayBackend();
    GMainContext* Context() const { return context_; }
    bool OnUiThread() const;
    Clock& ShellClock() { return *clock_; }
    InputRouter& Input() { return input_; }
    MenuTable& Menus() { return menus_; }
    // Pictures shared by every window (dropped at shutdown).
    PictureCache& Pictures() { return pictures_; }
    int PixelsPerInch();

    // Windows.
    HWND CreateWindow(WNDPROC proc, std::unique_ptr<SkinnedWindow> skin, RECT rect);
    ShellWindow* Find(HWND handle);
    bool IsWindow(HWND handle) const; // any thread
    SkinnedWindow* Skin(HWND handle);
    // Skinned windows in creation order.
    std::vector<HWND> SkinnedWindows() const;
    HWND WindowByNumber(int number) const;
    bool DestroyWindow(HWND handle);
    WindowView View(const ShellWindow& window) const;
    void NotifyChanged(HWND handle);
    void SetPosition(HWND handle, int x, int y) override;
    void SetSize(HWND handle, int width, int height);
    void SetVisible(HWND handle, bool visible);
    void SetVeiled(HWND handle, bool veiled);

    // Messages.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam); // any thread
    // An input message that the press `input` of the backend led to (InputToken).
    bool PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, InputToken input);
    // The press whose message is being delivered now; 0 outside input messages.
    InputToken DeliveringInput() const { return delivering_; }
    // A task for the user-interface thread, queued behind the posted messages.
    void PostTask(std::function<void()> task);
    // Delivers posted messages until none is waiting (at most `limit`); returns how many.
    std::size_t Drain(std::size_t limit = 1000000);
    std::size_t PendingPosts() const { return posts_.Pending(); }

    // The modal loop running now (a menu): its backend says how to end it while it runs, and
    // a stop of the run ends it, so that the run can end. User-interface thread.
    void SetModalEnd(std::function<void()> end) override { modalEnd_ = std::move(end); }
    void EndModal() {
        if (modalEnd_) {
            modalEnd_();
        }
    }

    // Timers.
    UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool KillTimer(HWND window, UINT_PTR id);
    // An internal one-shot timer (hover tracking); replaces one of the same key.
    void SetInternalTimer(HWND window, UINT_PTR key, UINT elapse, std::function<void()> action);
    void KillInternalTimer(HWND window, UINT_PTR key);
    // Manual clock: moves time forward, firing due timers in due order and delivering the
    // messages they post before the next one fires.
    void Advance(std::uint64_t milliseconds);

    // Idle as defined above; WaitIdle runs the loop until idle or the real-time limit passes.
    bool Idle();
    bool WaitIdle(unsigned timeoutMilliseconds);
    int RunningWorkers() { return workers_.Running(); }

    // Painting (see above). MarkDirty: user-interface thread; calls from elsewhere are
    // ignored. PaintDirty composes every dirty visible window now; a hidden one is composed
    // when it is shown.
    void MarkDirty(HWND handle);
    void PaintDirty();

private:
    WindowSystem() = default;
    static WindowSystem* TheSystem();
    void Fire(const Timer& timer);
    void FireDueTimers(std::uint64_t now);
    void ArmRealTimer();
    void DeliverPosted(Posted& message);
    void DestroyAll();
    static gboolean OnRealTimer(gpointer self);
    static gboolean OnPaintIdle(gpointer self);
    void DropPaintSource();

    std::atomic<bool> started_ = false;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Clock> clock_;
    GMainContext* context_ = nullptr;
    std::thread::id uiThread_;

    mutable std::mutex windowsMutex_; // guards windows_ for IsWindow from other threads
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
    std::function<void()> modalEnd_;
    InputToken delivering_ = 0;
    PictureCache pictures_;
};

} // namespace nimbora::shell
