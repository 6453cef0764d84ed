// veskel with the plug-in's five windows against the peer widget engine's five-town text
// widget (bench/support/Peer.h), on one private X desktop (Xvfb, openbox, picom, a solid
// background), each alone on it in turn, in the same run:
//
// - BM_OffscreenMemoryAgainstPeer: the Pss of `veskel run --offscreen` once its five windows
//   are drawn (its script then waits), against the peer's Pss on the desktop; target: at
//   most 1.2 times the peer's.
// - BM_X11DesktopAgainstPeer: `veskel run` on the desktop (its xcb backend): start to all
//   five windows painted on the screen, and its Pss a second later; the peer: start to its
//   first paint, and its Pss a second later. Targets: Pss at most 1.2 times, start at most
//   1.2 times the peer's. Beside them, as before, `veskel run --backend gtk` (the toolkit's
//   windows), against the earlier targets of 1.5 times.
//   Beside them, five bare windows with the hints of veskel's (bench/support/BareWindows.cpp):
//   start to all five painted, the floor that this window manager and compositor set for
//   five windows, whatever a program draws in them.
//   The medians of NIMBORA_PEER_ROUNDS rounds (7 if not given; half as many offscreen),
//   veskel and the peer taking turns. Beside Pss: the process's own pages and its resident
//   pages (bench/support/Peer.h says why).
//
// - BM_WaylandDesktopAgainstPeer: the same on headless sway, once veskel has its layer-shell
//   module (backend-layershell.so beside its X11 module) and sway is installed; it says which
//   is missing otherwise. The peer's build (conky-std) has no Wayland output: its figures
//   there are its X11 ones.
//
// Both start with the environment a person's session has: the fixture's NO_AT_BRIDGE and
// GDK_BACKEND are taken out. Every town's feed is in the cache; the plug-in refreshes from
// the loopback feed server. NIMBORA_BENCH_VESKEL and NIMBORA_BENCH_PLUGIN name another
// build's program and plug-in, to measure it the same way; NIMBORA_BENCH_SMAPS names a folder
// that keeps each program's mappings of the last round (bench/support/smaps-summary reads them).

#include "bench/support/Peer.h"
#include "tests/plugin/VeskelOutput.h"
#include "tests/plugin/VeskelProcess.h"
#include "tests/support/FeedServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nimbora {
namespace {

using namespace std::chrono_literals;
using bench::Program;
using bench::ScreenPoint;

constexpr double kOffscreenMemoryTarget = 1.2;
constexpr double kDesktopMemoryTarget = 1.2;
constexpr double kStartTarget = 1.2;
// The toolkit's windows (--backend gtk), as measured before the xcb backend.
constexpr double kToolkitMemoryTarget = 1.5;
constexpr double kToolkitStartTarget = 1.5;
constexpr unsigned kBackground = 0x00A000;
// The default skin's window is 180 x 95; the five stand in a row.
constexpr int kWindowWidth = 180;
constexpr int kWindowHeight = 95;
constexpr int kWindowX[] = {40, 240, 440, 640, 840};
constexpr int kWindowY = 40;

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The desktop, the feed server, a store of five towns with the default skin (seeded by
// veskel from the plug-in's defaults), every feed in the cache, and the peer's files.
struct Desktop {
    test::TempFolder temp;
    test::FeedServer server;
    test::XServer x;
    bench::Screen screen;
    std::string veskel = Setting("NIMBORA_BENCH_VESKEL", VESKEL_PROGRAM);
    std::string plugin = Setting("NIMBORA_BENCH_PLUGIN", PLUGIN_EN);
    std::string config = temp.File("config");
    bench::PeerCommand peer = bench::Conky(temp.File("peer"));
    std::string error;

    Desktop() {
        std::filesystem::create_directories(config);
        server.Serve(test::FeedAnswer::Ok(ReadText(SAMPLE_FEED_EN)));
        test::RunScript(plugin, config, "quit\n"); // seeds the store
        std::vector<std::string> settings = {"config", "--config-dir", config, plugin,
                                             "ProxyAdress=" + server.Address()};
        const int towns[] = {27612, 1234, 7, 10000, 99999};
        for (int slot = 0; slot < 5; ++slot) {
            const std::string suffix = slot ? std::to_string(slot + 1) : "";
            settings.push_back("tounid" + suffix + "=" + std::to_string(towns[slot]));
            settings.push_back("X" + suffix + "=" + std::to_string(kWindowX[slot]));
            settings.push_back("Y" + suffix + "=" + std::to_string(kWindowY));
        }
        const test::ProcessResult configure = test::RunProcess({veskel, settings}, {}, 30s);
        if (configure.Status != 0) {
            error = "veskel config failed: " + configure.Err;
            return;
        }
        test::RunScript(plugin, config, "print\nquit\n"); // every feed in the cache
        if (!x.Start(error) || !x.SetCompositor(test::Compositor::Picom, error) ||
            !screen.Open(x.DisplayName(), kBackground, error)) {
            return;
        }
        if (peer.Argv.empty()) {
            error = "the peer is not installed (bench/setup installs it)";
        }
    }

    // What a person's session has: no switches of the test fixture.
    static std::vector<std::string> SessionEnvironment(std::vector<std::string> more = {}) {
        more.insert(more.end(), {"NO_AT_BRIDGE", "GDK_BACKEND"});
        return more;
    }
    std::vector<ScreenPoint> WindowPoints() const {
        std::vector<ScreenPoint> points;
        for (int left : kWindowX) {
            points.push_back({left + kWindowWidth / 2, kWindowY + kWindowHeight / 2});
        }
        return points;
    }
    // Waits until the screen shows the background alone where the windows stood.
    bool Cleared(const std::vector<ScreenPoint>& points) {
        return test::XServer::WaitFor(
            [&] {
                for (const ScreenPoint& point : points) {
                    if (screen.Painted({point})) {
                        return false;
                    }
                }
                return true;
            },
            5s);
    }
};

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

struct Start {
    double seconds = -1;  // to painted
    bench::Memory memory; // a second after
};

// Medians of the rounds, in milliseconds and megabytes.
struct Figures {
    std::vector<double> startMs, pss, uss, rss;
    void Add(const Start& start) {
        startMs.push_back(start.seconds * 1000);
        Add(start.memory);
    }
    void Add(const bench::Memory& memory) {
        pss.push_back(memory.PssMb);
        uss.push_back(memory.UssMb);
        rss.push_back(memory.RssMb);
    }
};

void Count(benchmark::State& state, const char* who, const Figures& figures) {
    const std::string prefix = who;
    if (!figures.startMs.empty()) {
        state.counters[prefix + "_start_ms"] = Median(figures.startMs);
    }
    state.counters[prefix + "_pss_MB"] = Median(figures.pss);
    state.counters[prefix + "_uss_MB"] = Median(figures.uss);
    state.counters[prefix + "_rss_MB"] = Median(figures.rss);
}

// "Pss 6.42 MB (own 4.10, resident 15.2)"
std::string MemoryText(const Figures& figures) {
    char text[96];
    std::snprintf(text, sizeof text, "Pss %.2f MB (own %.2f, resident %.1f)", Median(figures.pss),
                  Median(figures.uss), Median(figures.rss));
    return text;
}

// Starts the program, waits until `points` are painted, reads its Pss a second later, ends it.
Start StartAndMeasure(Desktop& desktop, const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment,
                      const std::vector<ScreenPoint>& points, const std::string& name) {
    Start start;
    if (!desktop.Cleared(points)) {
        return start;
    }
    const auto began = std::chrono::steady_clock::now();
    Program program(argv, environment);
    start.seconds = desktop.screen.WaitPainted(points, began, 20s);
    std::this_thread::sleep_for(1s);
    if (program.Running()) {
        start.memory = bench::MemoryOf(program.Pid());
        bench::KeepMappings(program.Pid(), name);
    }
    program.Stop();
    return start;
}

Start Peer(Desktop& desktop) {
    return StartAndMeasure(desktop, desktop.peer.Argv,
                           Desktop::SessionEnvironment(desktop.peer.Environment),
                           {bench::kConkyPoint}, "peer");
}

Start BareWindows(Desktop& desktop) {
    std::vector<std::string> argv{BARE_WINDOWS_PROGRAM};
    for (int left : kWindowX) {
        argv.push_back(std::to_string(left) + "," + std::to_string(kWindowY) + "," +
                       std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight));
    }
    return StartAndMeasure(desktop, argv, Desktop::SessionEnvironment(), desktop.WindowPoints(),
                           "bare-windows");
}

// `toolkitWindows`: with the toolkit's windows (--backend gtk) instead of the xcb backend.
Start Veskel(Desktop& desktop, bool toolkitWindows = false) {
    std::vector<std::string> argv{desktop.veskel, "run"};
    if (toolkitWindows) {
        argv.insert(argv.end(), {"--backend", "gtk"});
    }
    argv.insert(argv.end(), {"--config-dir", desktop.config, desktop.plugin});
    return StartAndMeasure(desktop, argv, Desktop::SessionEnvironment(), desktop.WindowPoints(),
                           toolkitWindows ? "veskel-gtk" : "veskel-xcb");
}

const char* Verdict(double ratio, double target) {
    return ratio < 0 ? "not measured" : ratio <= target ? "met" : "NOT met";
}

int Rounds() {
    return std::max(1, std::atoi(Setting("NIMBORA_PEER_ROUNDS", "7").c_str()));
}

void BM_OffscreenMemoryAgainstPeer(benchmark::State& state) {
    Desktop& desktop = TheDesktop();
    if (!desktop.error.empty()) {
        state.SkipWithError(desktop.error.c_str());
        return;
    }
    const int rounds = std::max(1, Rounds() / 2);
    Figures veskelFigures;
    Figures peerFigures;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            peerFigures.Add(Peer(desktop).memory);
            test::Process veskel({desktop.veskel,
                                  {"run", "--offscreen", "--config-dir", desktop.config, "--script",
                                   "-", desktop.plugin}});
            veskel.Write("wait\nprint\n");
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (test::PrintedLists(veskel.Out()).empty() &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(5ms);
            }
            std::this_thread::sleep_for(1s);
            veskelFigures.Add(bench::MemoryOf(veskel.Pid()));
            bench::KeepMappings(veskel.Pid(), "veskel-offscreen");
            veskel.Write("quit\n");
            veskel.CloseInput();
            veskel.Wait(30s);
        }
    }
    const double ratio = Median(veskelFigures.pss) / Median(peerFigures.pss);
    Count(state, "veskel", veskelFigures);
    Count(state, "peer", peerFigures);
    state.counters["pss_ratio"] = ratio;
    std::printf("offscreen, medians of %d rounds: veskel %s; the peer on the desktop %s: Pss "
                "%.2fx (target: at most %.1fx, %s)\n",
                rounds, MemoryText(veskelFigures).c_str(), MemoryText(peerFigures).c_str(), ratio,
                kOffscreenMemoryTarget, Verdict(ratio, kOffscreenMemoryTarget));
}
BENCHMARK(BM_OffscreenMemoryAgainstPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_X11DesktopAgainstPeer(benchmark::State& state) {
    Desktop& desktop = TheDesktop();
    if (!desktop.error.empty()) {
        state.SkipWithError(desktop.error.c_str());
        return;
    }
    const int rounds = Rounds();
    Figures veskelFigures;
    Figures toolkitFigures;
    Figures peerFigures;
    Figures bareFigures;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const Start peer = Peer(desktop);
            const Start veskel = Veskel(desktop);
            const Start toolkit = Veskel(desktop, true);
            const Start bare = BareWindows(desktop);
            if (peer.seconds < 0 || veskel.seconds < 0 || toolkit.seconds < 0 || bare.seconds < 0) {
                state.SkipWithError(peer.seconds < 0   ? "the peer never painted"
                                    : bare.seconds < 0 ? "the bare windows never all painted"
                                                       : "veskel's windows never all painted");
                return;
            }
            peerFigures.Add(peer);
            veskelFigures.Add(veskel);
            toolkitFigures.Add(toolkit);
            bareFigures.startMs.push_back(bare.seconds * 1000);
        }
    }
    const double ps = Median(peerFigures.startMs);
    const double pp = Median(peerFigures.pss);
    const double vs = Median(veskelFigures.startMs);
    const double memoryRatio = Median(veskelFigures.pss) / pp;
    const double ts = Median(toolkitFigures.startMs);
    const double toolkitMemoryRatio = Median(toolkitFigures.pss) / pp;
    Count(state, "veskel", veskelFigures);
    Count(state, "gtk", toolkitFigures);
    Count(state, "peer", peerFigures);
    state.counters["start_ratio"] = vs / ps;
    state.counters["pss_ratio"] = memoryRatio;
    state.counters["gtk_start_ratio"] = ts / ps;
    state.counters["gtk_pss_ratio"] = toolkitMemoryRatio;
    const double bs = Median(bareFigures.startMs);
    state.counters["bare_start_ms"] = bs;
    state.counters["bare_start_ratio"] = bs / ps;
    std::printf("X11 desktop, medians of %d rounds; the peer: first paint %.1f ms, %s\n"
                "  xcb windows: start to all five painted %.1f ms: %.2fx (target: at most %.1fx, "
                "%s); %s: %.2fx (target: at most %.1fx, %s)\n"
                "  GTK windows (--backend gtk): start %.1f ms: %.2fx (target: at most %.1fx, "
                "%s); %s: %.2fx (target: at most %.1fx, %s)\n",
                rounds, ps, MemoryText(peerFigures).c_str(), vs, vs / ps, kStartTarget,
                Verdict(vs / ps, kStartTarget), MemoryText(veskelFigures).c_str(), memoryRatio,
                kDesktopMemoryTarget, Verdict(memoryRatio, kDesktopMemoryTarget), ts, ts / ps,
                kToolkitStartTarget, Verdict(ts / ps, kToolkitStartTarget),
                MemoryText(toolkitFigures).c_str(), toolkitMemoryRatio, kToolkitMemoryTarget,
                Verdict(toolkitMemoryRatio, kToolkitMemoryTarget));
    std::printf("  five bare windows (this desktop's floor for five): start %.1f ms: %.2fx; "
                "veskel's own part of its start: %.1f ms\n",
                bs, bs / ps, vs - bs);
}
BENCHMARK(BM_X11DesktopAgainstPeer)->Iterations(1)->Unit(benchmark::kSecond);

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

void BM_WaylandDesktopAgainstPeer(benchmark::State& state) {
    const std::filesystem::path module =
        std::filesystem::path(Setting("NIMBORA_BENCH_VESKEL", VESKEL_PROGRAM)).parent_path() /
        ".." / "lib" / "veskel" / "modules" / "backend-layershell.so";
    const std::string missing =
        !std::filesystem::exists(module)
            ? "this build has no layer-shell module (" + module.lexically_normal().string() + ")"
        : !OnPath("sway") ? std::string("sway is not installed")
                          : std::string("this benchmark cannot start headless sway yet");
    for (auto _ : state) {
    }
    std::printf("Wayland desktop: not measured: %s\n", missing.c_str());
    state.SkipWithError(("not measured: " + missing).c_str());
}
BENCHMARK(BM_WaylandDesktopAgainstPeer)->Iterations(1);

} // namespace
} // namespace nimbora
