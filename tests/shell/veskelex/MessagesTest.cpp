// Window handles and messages: user data, sending, posting from any thread, idle.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// One run of RecordingProc. The thread id is kept with the arguments so that a test can check
// where the procedure ran, not just that it ran.
struct Received {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    std::thread::id Thread;
};

// RecordingProc holds this lock while it appends. The tests read the vector without it, at points
// where no thread they started is still running.
std::mutex receivedMutex;
std::vector<Received> received;

// The result is twice wParam, so a sender can tell an answer from the procedure (21 gives 42) from
// the 0 of a send that never reached it.
LRESULT VESKEL_STDCALL RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(receivedMutex);
    received.push_back({window, message, wParam, lParam, std::this_thread::get_id()});
    return static_cast<LRESULT>(wParam) * 2;
}

class Messages : public ShellTest {
protected:
    // The base goes first because the window needs a started window system. The vector is global
    // and outlives a test, hence the clear. Tests that count the whole vector also rely on window
    // creation sending nothing to the procedure.
    void SetUp() override {
        ShellTest::SetUp();
        received.clear();
        window = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, &RecordingProc, 0, 0);
        handle = window->GetHandle();
    }
    std::vector<Received> Of(UINT message) {
        std::vector<Received> out;
        for (const Received& r : received) {
            if (r.Message == message) {
                out.push_back(r);
            }
        }
        return out;
    }

    VeskelWND* window = nullptr;
    HWND handle = nullptr;
};

constexpr UINT kPrivate = WM_USER + 1;

TEST_F(Messages, TheUserDataSlotBelongsToTheCaller) {
    EXPECT_EQ(GetWindowLongPtrA(handle, GWL_USERDATA), 0);
    // Each set returns the value it replaces: first the initial 0, then 1234.
    EXPECT_EQ(SetWindowLongPtrA(handle, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(SetWindowLongPtrA(handle, GWL_USERDATA, 5678), 1234);
    EXPECT_EQ(GetWindowLongPtrA(handle, GWL_USERDATA), 5678);
    EXPECT_EQ(GetWindowLongPtrA(handle, -4), 0);
    EXPECT_EQ(GetWindowLongPtrA(reinterpret_cast<HWND>(0x99), GWL_USERDATA), 0);
}

TEST_F(Messages, SendRunsTheProcedureNowAndOnlyOnTheInterfaceThread) {
    EXPECT_EQ(SendMessageA(handle, kPrivate, 21, 0), 42);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Thread, std::this_thread::get_id());

    // Starts at -1 so that the 0 expected below must come from the call itself. The size staying
    // at 1 shows that the refused send is not queued for later either.
    LRESULT fromWorker = -1;
    std::thread([&] { fromWorker = SendMessageA(handle, kPrivate, 21, 0); }).join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x99), kPrivate, 1, 0), 0);
}

TEST_F(Messages, PostedFromManyThreadsArriveOnceEachOnTheInterfaceThread) {
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // wParam is unique over all threads, from 0 to 3999 (message 7 of thread 3 is
                // 1507), and lParam names the poster. The checks after the drain depend on both.
                ASSERT_TRUE(PostMessageA(handle, kPrivate, static_cast<WPARAM>(t * kEach + i), t));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(received.empty()); // nothing runs on the posting threads
    EXPECT_EQ(System().PendingPosts(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(System().Drain(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(System().PendingPosts(), 0u);

    std::vector<int> seen(kThreads * kEach, 0);
    std::map<LPARAM, WPARAM> lastOfThread;
    for (const Received& r : received) {
        EXPECT_EQ(r.Thread, std::this_thread::get_id());
        // A lost message leaves a 0 here and a doubled one a 2. A number outside the range makes
        // at() throw instead of writing past the vector.
        ++seen.at(r.WParam);
        // Each thread's messages keep their order.
        if (lastOfThread.contains(r.LParam)) {
            EXPECT_LT(lastOfThread[r.LParam], r.WParam);
        }
        lastOfThread[r.LParam] = r.WParam;
    }
    for (int count : seen) {
        EXPECT_EQ(count, 1);
    }
}

TEST_F(Messages, ARunningLoopDeliversPostsAsTheyCome) {
    std::thread poster([&] { PostMessageA(handle, kPrivate, 7, 0); });
    poster.join();
    // TRUE lets an iteration block until a source is ready. The limit of 100 counts iterations,
    // not time.
    for (int i = 0; i < 100 && Of(kPrivate).empty(); ++i) {
        g_main_context_iteration(System().Context(), TRUE);
    }
    ASSERT_EQ(Of(kPrivate).size(), 1u);
    EXPECT_EQ(Of(kPrivate)[0].WParam, 7u);
}

TEST_F(Messages, AWindowThatIsGoneGetsNothingMore) {
    ASSERT_TRUE(PostMessageA(handle, kPrivate, 1, 0));
    ASSERT_TRUE(DestroyWindow(handle));
    EXPECT_EQ(Of(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(PostMessageA(handle, kPrivate, 2, 0));
    // Post 1 was accepted while the window lived. Draining shows that it was dropped with the
    // window and is not just still waiting.
    System().Drain();
    EXPECT_TRUE(Of(kPrivate).empty());
    EXPECT_FALSE(PostMessageA(nullptr, kPrivate, 3, 0));
}

TEST_F(Messages, IdleWaitsForPostsAndWorkerThreads) {
    EXPECT_TRUE(System().Idle());
    // The promise holds the worker at its wait, so the checks for a busy system do not depend on
    // timing.
    std::promise<void> release;
    std::thread worker([&, go = release.get_future()]() mutable {
        go.wait();
        PostMessageA(handle, kPrivate, 5, 0);
    });
    EXPECT_FALSE(System().Idle());
    EXPECT_EQ(System().RunningWorkers(), 1);
    EXPECT_FALSE(System().WaitIdle(20)); // the worker still runs
    release.set_value();
    // Nothing here calls Drain, so WaitIdle has to deliver the worker's post itself. It also
    // returns before the join: a worker counts until it ends, not until it is joined.
    EXPECT_TRUE(System().WaitIdle(10000));
    worker.join();
    ASSERT_EQ(Of(kPrivate).size(), 1u);
    EXPECT_TRUE(System().Idle());
}

} // namespace
} // namespace nimbora::test
