#pragma once
// The one way the tests start a program: arguments, environment changes, standard input (a
// pipe the test writes, or a text given at once), a time limit, and the output caught in
// files of a private folder, readable while it runs and after. The child is ended on every
// path: the destructor kills one that still runs and waits for it, so no test leaves a
// process behind, also when an assertion returns early.
//
// Threads: one object belongs to one thread; separate objects share nothing.

#include "tests/support/TempFolder.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::test {

struct ProcessLaunch {
    std::string Program{}; // a path; no search of PATH unless searchPath
    std::vector<std::string> Args{};
    // "NAME=value" entries that are added to (or replace in) the test's environment.
    std::vector<std::string> SetEnv{};
    // Names removed from the child's environment.
    std::vector<std::string> UnsetEnv{};
    // Look the program up in PATH (for system tools such as xdotool).
    bool SearchPath = false;
    // The child's working folder; empty: the test's.
    std::string WorkDir{};
};

enum class Stream { Out, Err };

class Process {
public:
    // Starts the program; throws std::runtime_error when it cannot. Its standard input is a
    // pipe of this object. The child starts as from a shell: no signal blocked or ignored, no
    // descriptor of the test but the three standard ones.
    explicit Process(const ProcessLaunch& launch);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    void Write(const std::string& text);
    void CloseInput();
    void Signal(int signal) const;

    // Waits for the end, at most `limit`; false (and the process killed) when it ran longer.
    bool Wait(std::chrono::milliseconds limit);
    // Waits for the end, at most `limit`; false when it still runs, and it runs on.
    bool AwaitEnd(std::chrono::milliseconds limit);
    // Waits until the stream holds `text`; false when the time passed or the process ended
    // without writing it.
    bool WaitForOutput(Stream stream, const std::string& text, std::chrono::milliseconds limit);
    // Waits until `done` holds for what the stream holds; false as above.
    bool WaitForOutput(Stream stream, const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds limit);
    // After Wait: the exit status, or -1 when it did not exit normally.
    int Status() const { return status_; }
    // After Wait: the signal that ended it, or 0.
    int TermSignal() const { return termSignal_; }
    bool Ended() const { return ended_; }
    // Still running; reaps one that has ended (without waiting).
    bool Running() { return !Reap(false); }

    // What the process has written so far.
    std::string Out() const;
    std::string Err() const;

private:
    // Reaps the child if it has ended; true then.
    bool Reap(bool block);

    TempFolder folder_{TempFolder::Temp::Leave}; // the output files
    pid_t pid_ = -1;
    int input_ = -1;
    int pidfd_ = -1;
    int status_ = -1;
    int termSignal_ = 0;
    bool ended_ = false;
};

struct ProcessResult {
    int Status = -1;       // exit status, or -1 when it did not exit normally
    bool TimedOut = false; // killed at the limit
    int TermSignal = 0;    // the signal that ended it, or 0
    std::string Out;
    std::string Err;
};

// Runs the program to its end with `input` on its standard input (then closed); killed after
// `limit`.
ProcessResult RunProcess(const ProcessLaunch& launch, const std::string& input = {},
                         std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace nimbora::test
