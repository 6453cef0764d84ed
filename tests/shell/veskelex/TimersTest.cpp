// Timers and the settable clock.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// The tests set timers on a window, move a settable clock forward and compare which timers fired,
// in what order and at what time. TimerProc records calls made to a timer procedure, and
// TimerWindowProc records WM_TIMER messages sent to a window whose timer has none. Both write to
// lists at namespace level, which SetUp empties before each test. One test runs on the real clock
// and the GLib loop instead, and the last two check calendar time.
struct Tick {
    HWND Window;
    UINT_PTR Id;
    DWORD Time;
};
std::vector<Tick> ticks;
// Filled by both callbacks, so it shows the order across the two ways of delivery, while ticks
// holds only calls to a timer procedure.
std::vector<std::pair<UINT_PTR, DWORD>> fired; // timer id and the time it fired

void VESKEL_STDCALL TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time) {
    EXPECT_EQ(message, WM_TIMER);
    ticks.push_back({window, id, time});
    fired.emplace_back(id, time);
}

LRESULT VESKEL_STDCALL TimerWindowProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER) {
        // The message brings no time that is used here, so the clock is read; in a stepped Advance
        // it must show the moment the timer was due, not the end of the step.
        fired.emplace_back(wParam, GetTickCount());
    }
    return 0;
}

class Timers : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ticks.clear();
        fired.clear();
        handle = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, &TimerWindowProc, 0, 0)->GetHandle();
    }
    HWND handle = nullptr;
};

TEST_F(Timers, FireEveryPeriodAsTimeAdvances) {
    ASSERT_NE(SetTimer(handle, 0, 59000, &TimerProc), 0u);
    System().Advance(58999);
    EXPECT_TRUE(ticks.empty());
    System().Advance(1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].Window, handle);
    EXPECT_EQ(ticks[0].Id, 0u);
    EXPECT_EQ(ticks[0].Time, 59000u);
    // One long step must deliver each missed period at its own due time: 118010 ms after 59000
    // gives ticks at 118000 and 177000, and the clock stops at 177010.
    System().Advance(59000 * 2 + 10);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[2].Time, 177000u);
    EXPECT_EQ(GetTickCount(), 177010u);
}

TEST_F(Timers, FireInDueOrderAndReachTheWindowWithoutAProcedure) {
    SetTimer(handle, 1, 300, &TimerProc);
    SetTimer(handle, 2, 200, nullptr); // WM_TIMER to the window procedure
    System().Advance(600);
    const std::vector<std::pair<UINT_PTR, DWORD>> expected = {
        {2, 200}, {1, 300}, {2, 400}, {1, 600}, {2, 600}}; // ties: the one set first
    EXPECT_EQ(fired, expected);
}

TEST_F(Timers, KillStopsAndSettingAgainRestartsThePeriod) {
    SetTimer(handle, 5, 1000, &TimerProc);
    System().Advance(900);
    // The first setting was due at 1000. Setting it again at 900 moves that to 1900, so nothing
    // fires at 1800 and one tick comes at 1900.
    SetTimer(handle, 5, 1000, &TimerProc); // replaces: due 1000 ms from now
    System().Advance(900);
    EXPECT_TRUE(ticks.empty());
    System().Advance(100);
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(KillTimer(handle, 5));
    EXPECT_FALSE(KillTimer(handle, 5));
    System().Advance(5000);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(Timers, BelongToTheirWindow) {
    // No window has this handle, so no timer is made and 0 is returned.
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x99), 1, 100, &TimerProc), 0u);
    SetTimer(handle, 1, 100, &TimerProc);
    DestroyWindow(handle);
    System().Advance(1000);
    EXPECT_TRUE(ticks.empty());
    // The shortest period is 10 ms.
    const HWND other = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, nullptr, 0, 0)->GetHandle();
    // The period of 1 ms is raised to 10, hence ten ticks in 100 ms rather than a hundred.
    SetTimer(other, 1, 1, &TimerProc);
    System().Advance(100);
    EXPECT_EQ(ticks.size(), 10u);
}

TEST_F(Timers, ATimerCanKillItselfOrItsWindow) {
    // Static, because a lambda can become a plain function pointer only if it captures nothing.
    static HWND target;
    target = handle;
    SetTimer(handle, 1, 100, [](HWND w, UINT, UINT_PTR id, DWORD) {
        ticks.push_back({w, id, 0});
        DestroyWindow(target);
    });
    // Ten periods fit into this step, but the first tick destroys the window while timers are
    // being run, and the other nine must not follow.
    System().Advance(1000);
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(Timers, RealClockTimersRunInTheLoop) {
    System().Start(std::make_unique<OffscreenBackend>(), ClockMode::Real);
    const HWND w = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, nullptr, 0, 0)->GetHandle();
    SetTimer(w, 3, 20, &TimerProc);
    // TRUE blocks until a source is ready, so the loop does not spin; the count bounds it if ticks
    // fail to come.
    for (int i = 0; i < 1000 && ticks.size() < 2; ++i) {
        g_main_context_iteration(System().Context(), TRUE);
    }
    ASSERT_GE(ticks.size(), 2u);
    // Only a lower bound is checked, since a busy machine may run timers late but never before two
    // periods of 20 ms have passed.
    EXPECT_GE(ticks[1].Time, 40u);
    KillTimer(w, 3);
}

TEST_F(Timers, SystemTimeFollowsTheSettableClock) {
    System().ShellClock().SetUtcMilliseconds(UtcFromCivil(2024, 2, 29, 23, 59, 30));
    SYSTEMTIME t{};
    GetSystemTime(&t);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wDayOfWeek, 4); // Thursday
    EXPECT_EQ(t.wHour, 23);
    EXPECT_EQ(t.wMinute, 59);
    EXPECT_EQ(t.wSecond, 30);
    const DWORD ticksBefore = GetTickCount();
    // Adding 45.25 seconds to 23:59:30 on a leap day crosses midnight into 1 March, at
    // 00:00:15.250.
    System().Advance(45250);
    GetSystemTime(&t);
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wDayOfWeek, 5);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 15);
    EXPECT_EQ(t.wMilliseconds, 250);
    EXPECT_EQ(GetTickCount() - ticksBefore, 45250u);
    // Setting the wall time does not move the timers' clock.
    System().ShellClock().SetUtcMilliseconds(0);
    EXPECT_EQ(GetTickCount() - ticksBefore, 45250u);
}

TEST_F(Timers, CalendarFieldsOfUtcTimes) {
    struct Case {
        std::int64_t Ms;
        WORD Year, Month, Day, Weekday, Hour, Minute;
    };
    // Zero is the epoch, a Thursday. The 1969 case is 29 minutes earlier, so its count is negative
    // and must round down to the previous day. 2000 is a leap year and 2100 is not, which the
    // weekday of 1 March 2100 reveals.
    const Case cases[] = {
        {0, 1970, 1, 1, 4, 0, 0},
        {UtcFromCivil(2000, 2, 29, 8, 1, 0), 2000, 2, 29, 2, 8, 1},
        {UtcFromCivil(1969, 12, 31, 23, 31, 0), 1969, 12, 31, 3, 23, 31},
        {UtcFromCivil(2100, 3, 1, 3, 51, 0), 2100, 3, 1, 1, 3, 51},
        {UtcFromCivil(1200, 1, 1, 0, 0, 0), 1601, 1, 1, 1, 0, 0}, // clamped
    };
    for (const Case& c : cases) {
        const SYSTEMTIME t = SystemTimeFromUtc(c.Ms);
        EXPECT_EQ(t.wYear, c.Year) << c.Ms;
        EXPECT_EQ(t.wMonth, c.Month) << c.Ms;
        EXPECT_EQ(t.wDay, c.Day) << c.Ms;
        EXPECT_EQ(t.wDayOfWeek, c.Weekday) << c.Ms;
        EXPECT_EQ(t.wHour, c.Hour) << c.Ms;
        EXPECT_EQ(t.wMinute, c.Minute) << c.Ms;
    }
}

} // namespace
} // namespace nimbora::test
