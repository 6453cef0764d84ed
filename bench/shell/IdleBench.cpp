// What five forecast-like windows cost while nothing happens, offscreen and as real windows
// on a desktop (an X server: DISPLAY, or a private Xvfb with a window manager when there is
// none): the loop's wake-ups per second and the resident memory the windows and their
// backend add. Each iteration is one second of idle loop with a 59-second timer armed, as
// the plug-in has.
//
// Counters: wakeups_per_s (polls of the loop, less the one that ends the second),
// added_MB (resident memory after setting up, less before), added_private_MB (the part of it
// that is the process's own rather than mapped files such as shared libraries), rss_MB
// (resident now), pss_MB and uss_MB (the whole process's proportional and own memory with the
// windows up, bench/support/Peer.h).
//
// The desktop run starts the toolkit as veskel does (shell/app/ToolkitEnvironment.h: no
// accessibility bridge, no OpenGL, the bare theme until something themed opens).
// BM_PeerOnTheSameDesktop runs the peer widget engine's five-town text widget on the same
// display (bench/support/Peer.h): its start to first paint, its memory, and its wake-ups per
// second (context switches of its threads) over the same one-second iterations.

#include "bench/support/Peer.h"
#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "shell/app/ToolkitEnvironment.h"
#include "shell/backends/gtk/GtkBackend.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/backends/toolkit/ToolkitTheme.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/support/XServer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace nimbora::shell {
namespace {

const std::string kBack = std::string(BENCH_PICTURES) + "/back.png";
const std::string kIcon = std::string(BENCH_PICTURES) + "/0.png";

int polls = 0;

gint CountingPoll(GPollFD* fds, guint count, gint timeout) {
    ++polls;
    return g_poll(fds, count, timeout);
}

// A field of /proc/self/status in megabytes: VmRSS (all resident), RssAnon (private:
// heap, stacks) or RssFile (mapped files, mostly shared libraries).
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0; // kB
        }
    }
    return 0;
}

double ResidentMegabytes() {
    return StatusMegabytes("VmRSS");
}

void VESKEL_STDCALL Tick(HWND, UINT, UINT_PTR, DWORD) {}

void Pump(int milliseconds) {
    const gint64 end = g_get_monotonic_time() + gint64{milliseconds} * 1000;
    while (g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
}

void Idle(benchmark::State& state, bool desktop) {
    const double before = ResidentMegabytes();
    const double privateBefore = StatusMegabytes("RssAnon");
    std::unique_ptr<Backend> backend;
    if (desktop) {
        RegisterBareTheme(); // as the backend's module does
        WindowSystem& system = WindowSystem::WithoutStarting();
        base::Result<std::unique_ptr<GtkBackend>> opened =
            GtkBackend::Open(BackendLinks{system.Input(), system});
        if (!opened) {
            state.SkipWithError(opened.Error().c_str());
            return;
        }
        backend = std::move(opened).Value();
    } else {
        backend = std::make_unique<OffscreenBackend>();
    }
    WindowSystem::WithoutStarting().Start(std::move(backend), ClockMode::Real);
    HFONT font = CreateFontA(-13, 0, 0, 0, 700, 0, 0, 0, 204, 0, 0, 0, 0, "DejaVu Sans");
    std::vector<VeskelWND*> windows;
    for (int i = 0; i < 5; ++i) {
        VeskelWND* w = CreateVeskelWND(100 + 180 * i, 50, 0, 1, VWF_STANDARD, nullptr, 0, 0);
        w->AddRef();
        w->LoadPicture(kBack.c_str());
        w->InsertPicture(1, 8, 8, kIcon.c_str(), kLayerBlend, kPictureFromFile);
        RECT back{};
        w->GetLayerRect(0, &back);
        w->InsertCanvas(2, 0, 0, back.right, back.bottom, kLayerBlend, kCanvasClear);
        const RECT text{44, 8, 156, 80};
        w->DrawLayerText(2, "15/01 \xCF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA", &text, font, 0,
                         0xFFFFFF, teShadow, 0);
        w->SetLayerHint(0, "Town\rLine");
        w->SetVisible(1);
        w->Redraw();
        SetTimer(w->GetHandle(), 0, 59000, &Tick);
        windows.push_back(w);
    }
    Pump(500); // mapped, painted, settled
    const double added = ResidentMegabytes() - before;
    const double addedPrivate = StatusMegabytes("RssAnon") - privateBefore;

    g_main_context_set_poll_func(nullptr, &CountingPoll);
    double wakeups = 0;
    for (auto _ : state) {
        polls = 0;
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        g_timeout_add(
            1000,
            [](gpointer l) {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            },
            loop);
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
        wakeups += polls - 1;
    }
    g_main_context_set_poll_func(nullptr, nullptr);
    state.counters["wakeups_per_s"] =
        wakeups / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["added_MB"] = added;
    state.counters["added_private_MB"] = addedPrivate;
    state.counters["rss_MB"] = ResidentMegabytes();
    const bench::Memory memory = bench::MemoryOf(getpid());
    state.counters["pss_MB"] = memory.PssMb;
    state.counters["uss_MB"] = memory.UssMb;

    for (VeskelWND* w : windows) {
        DestroyWindow(w->GetHandle());
    }
    DeleteObject(font);
    WindowSystem::WithoutStarting().Shutdown();
}

void BM_IdleOffscreen(benchmark::State& state) {
    Idle(state, false);
}
void BM_IdleDesktop(benchmark::State& state) {
    Idle(state, true);
}
// Offscreen first: the desktop's memory is what it adds on top.
BENCHMARK(BM_IdleOffscreen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleDesktop)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Context switches of every thread of a process.
long ContextSwitches(pid_t pid) {
    long total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                total += std::atol(line.c_str() + line.find(':') + 1);
            }
        }
    }
    return total;
}

// Set by main: the private desktop's root colour is known, so a first paint can be seen.
bool ownDesktop = false;

void BM_PeerOnTheSameDesktop(benchmark::State& state) {
    const std::string folder = "/tmp/nimbora-bench-peer-" + std::to_string(getpid());
    const bench::PeerCommand peer = bench::Conky(folder);
    if (peer.Argv.empty()) {
        state.SkipWithError("the peer is not installed (bench/setup installs it)");
        return;
    }
    bench::Screen screen;
    std::string error;
    const bool looking = ownDesktop && screen.Open(g_getenv("DISPLAY"), 0x00A000, error);
    const auto began = std::chrono::steady_clock::now();
    bench::Program program(peer.Argv, peer.Environment);
    const double painted =
        looking ? screen.WaitPainted({bench::kConkyPoint}, began, std::chrono::seconds(20)) : -1;
    Pump(1000);
    const bench::Memory memory = bench::MemoryOf(program.Pid());
    const long before = ContextSwitches(program.Pid());
    for (auto _ : state) {
        Pump(1000);
    }
    const long after = ContextSwitches(program.Pid());
    state.counters["wakeups_per_s"] =
        static_cast<double>(after - before) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["start_to_paint_ms"] = painted * 1000;
    state.counters["pss_MB"] = memory.PssMb;
    state.counters["uss_MB"] = memory.UssMb;
    state.counters["rss_MB"] = memory.RssMb;
    program.Stop();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PeerOnTheSameDesktop)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace nimbora::shell

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A private desktop when none is given.
    nimbora::test::XServer server;
    const char* display = g_getenv("DISPLAY");
    if (!display || !*display) {
        std::string error;
        if (!server.Start(error) ||
            !server.SetCompositor(nimbora::test::Compositor::Picom, error)) {
            std::fprintf(stderr, "bench_desktop: %s; the desktop run is skipped\n", error.c_str());
        } else {
            nimbora::shell::ownDesktop = true;
        }
    }
    // Before any thread, as veskel does.
    const nimbora::shell::ToolkitEnvironment toolkit(nimbora::shell::ToolkitUse::Windows);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
