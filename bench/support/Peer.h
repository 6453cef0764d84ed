#pragma once
// What the benchmarks measure veskel against, on the same display in the same run: Conky, a
// peer widget engine (Debian's conky-std, installed by bench/setup, never a dependency of the
// project), showing a five-town text widget (conky-five-towns.conf); and the figures both are
// measured by.
//
// - Memory: the proportional set size (Pss of /proc/PID/smaps_rollup), the process's own
//   pages plus its share of each page it shares with other processes (mostly libraries).
//   Pss moves with what else runs on the machine (a library page shared with one more
//   process counts half), so the process's own pages (Private_Clean + Private_Dirty, the
//   unique set) and all its resident pages (Rss) are given beside it.
// - Start to paint: from just before the program is started to the first look at the screen
//   in which each given point has left the root background's colour. The screen is read as a
//   person sees it: XGetImage of a 4 x 4 patch of the root window around each point (under a
//   compositor the root holds the composited picture), looked at every millisecond.
//
// Threads: the benchmark's main thread.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::bench {

struct Memory {
    double PssMb = -1; // negative when the process cannot be read
    double UssMb = -1;
    double RssMb = -1;
};
Memory MemoryOf(pid_t pid);
// When NIMBORA_BENCH_SMAPS names a folder: copies /proc/PID/smaps there as NAME.smaps, so that
// where a figure's memory goes can be read per mapping afterwards (bench/support/smaps-summary).
void KeepMappings(pid_t pid, const std::string& name);

struct ScreenPoint {
    int X = 0;
    int Y = 0;
};

class Screen {
public:
    Screen() = default;
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Connects to `display`; `background` is the root's colour, 0xRRGGBB.
    bool Open(const std::string& display, unsigned background, std::string& error);
    // Whether every point's patch shows something other than the background.
    bool Painted(const std::vector<ScreenPoint>& points);
    // Seconds from `since` to the first look at which `points` are painted; negative when they
    // are not within `limit`.
    double WaitPainted(const std::vector<ScreenPoint>& points,
                       std::chrono::steady_clock::time_point since,
                       std::chrono::milliseconds limit);

private:
    void* display_ = nullptr; // Display*
    unsigned background_ = 0;
};

// A program started with changes to the environment ("NAME=VALUE" sets, "NAME" removes),
// its output thrown away; ended (SIGTERM, then SIGKILL) by Stop() or the destructor.
class Program {
public:
    Program(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() const;
    void Stop();

private:
    pid_t pid_ = -1;
};

// The peer's command line and the environment it needs: the configuration and the towns'
// files are written into `folder` (created). Empty when the peer is not installed.
struct PeerCommand {
    std::vector<std::string> Argv;
    std::vector<std::string> Environment;
};
PeerCommand Conky(const std::string& folder);
// A point inside the peer's window (gap_x, gap_y of the configuration).
constexpr ScreenPoint kConkyPoint{130, 420};

} // namespace nimbora::bench
