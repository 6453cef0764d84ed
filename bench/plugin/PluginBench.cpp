// The plug-in file in a veskel process with five windows, against the loopback feed server:
//
// - idle wake-ups: context switches of every thread of the process (the kernel's voluntary
//   and involuntary counters) over a real interval with nothing due, per minute; the target
//   is at most one per 59 s beyond the refresh timer itself;
// - peak resident memory (VmHWM) with the five windows shown; target at most 25 MB;
// - time from the start of veskel to the first frame of the five windows, with every town's
//   feed in the cache.
//
// NIMBORA_IDLE_SECONDS sets the idle interval (10 s if not given).

#include "tests/plugin/PluginStore.h"
#include "tests/plugin/SkinFolder.h"
#include "tests/plugin/VeskelOutput.h"
#include "tests/plugin/VeskelProcess.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace nimbora {
namespace {

using namespace std::chrono_literals;
using test::Process;

constexpr double kIdleTargetPerMinute = 60.0 / 59.0 * 2; // the timer and at most one more
constexpr double kMemoryTargetMb = 25;

// The value of a "Name:  123 kB" line of a status file.
long StatusValue(const std::string& status, const std::string& name) {
    const std::size_t at = status.find(name + ":");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + name.size() + 1);
}

// Context switches of all threads of the process.
long ContextSwitches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const std::string status = test::ReadFile(task.path().string() + "/status");
        total += StatusValue(status, "voluntary_ctxt_switches") +
                 StatusValue(status, "nonvoluntary_ctxt_switches");
    }
    return total;
}

// Five towns, a skin, the server as proxy, the cache filled by a first run.
struct Setup {
    test::TempFolder Temp;
    test::FeedServer Server;
    std::string Config = Temp.File("config");

    Setup() {
        std::filesystem::create_directories(Config);
        Server.Serve(test::FeedAnswer::Ok(test::ReadFile(SAMPLE_FEED_EN)));
        test::StoreLines lines = {{"ProxyAdress", Server.Address()}};
        for (const auto& line : test::SkinLines(test::DrawSkin(Temp.Path(), false))) {
            lines.push_back(line);
        }
        for (const auto& line : test::TownLines({27612, 1234, 7, 10000, 99999})) {
            lines.push_back(line);
        }
        test::WriteStore(Config + "/libnimbora-en.ini", lines);
        test::RunScript(PLUGIN_EN, Config, "print\nquit\n");
    }

    std::vector<std::string> Run() const { return {"run", "--offscreen", "--config-dir", Config}; }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void Stop(Process& veskel) {
    veskel.Signal(SIGTERM);
    veskel.CloseInput();
    veskel.Wait(30s);
}

void BM_IdleWakeUps(benchmark::State& state) {
    Setup& setup = TheSetup();
    const char* configured = std::getenv("NIMBORA_IDLE_SECONDS");
    const double seconds = configured ? std::atof(configured) : 10.0;
    double perMinute = 0;
    for (auto _ : state) {
        setup.Server.ClearRequests();
        std::vector<std::string> args = setup.Run();
        args.push_back(PLUGIN_EN);
        Process veskel({VESKEL_PROGRAM, args, {}, {}});
        // Started: every town loaded (on the calling thread), then a moment to settle.
        setup.Server.WaitForRequests(5, 30s);
        std::this_thread::sleep_for(500ms);
        const long before = ContextSwitches(veskel.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const long after = ContextSwitches(veskel.Pid());
        // A process that has ended counts nothing: that is no idle figure.
        const std::string status =
            test::ReadFile("/proc/" + std::to_string(veskel.Pid()) + "/status");
        if (status.find("State:\tZ") != std::string::npos || after < 0) {
            state.SkipWithError("veskel ended before the measurement was over");
            break;
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        perMinute = static_cast<double>(after - before) * 60.0 / took;
        Stop(veskel);
    }
    state.counters["wakeups_per_min"] = perMinute;
    std::printf("idle wake-ups: %.2f per minute (target: at most %.2f per minute, the 59 s "
                "timer and one more)\n",
                perMinute, kIdleTargetPerMinute);
}
BENCHMARK(BM_IdleWakeUps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_PeakMemory(benchmark::State& state) {
    Setup& setup = TheSetup();
    double peakMb = 0;
    for (auto _ : state) {
        std::vector<std::string> args = setup.Run();
        args.insert(args.end(), {"--script", "-", PLUGIN_EN});
        Process veskel({VESKEL_PROGRAM, args, {}, {}});
        // Each window painted and listed; then the shell waits for the next line.
        veskel.Write("wait\nprint\n");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (test::PrintedLists(veskel.Out()).empty() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        const std::string status =
            test::ReadFile("/proc/" + std::to_string(veskel.Pid()) + "/status");
        peakMb = static_cast<double>(StatusValue(status, "VmHWM")) / 1024.0;
        veskel.Write("quit\n");
        veskel.CloseInput();
        veskel.Wait(30s);
    }
    state.counters["peak_rss_mb"] = peakMb;
    std::printf("peak resident memory with five windows: %.1f MB (target: at most %.0f MB)\n",
                peakMb, kMemoryTargetMb);
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
    Setup& setup = TheSetup();
    double total = 0;
    for (auto _ : state) {
        std::vector<std::string> args = setup.Run();
        args.insert(args.end(), {"--script", "-", PLUGIN_EN});
        const auto start = std::chrono::steady_clock::now();
        Process veskel({VESKEL_PROGRAM, args, {}, {}});
        // The list is printed once the start has drawn every window.
        veskel.Write("print\n");
        const auto deadline = start + 30s;
        while (test::PrintedLists(veskel.Out()).empty() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        total += took;
        veskel.Write("quit\n");
        veskel.CloseInput();
        veskel.Wait(30s);
    }
    const double mean = total / static_cast<double>(state.iterations());
    std::printf("start to the first frame of five windows, cached feeds: %.1f ms (reported, "
                "no target)\n",
                mean * 1000);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nimbora

BENCHMARK_MAIN();
