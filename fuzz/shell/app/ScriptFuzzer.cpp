// The script language of `veskel run --script`, read and run against windows as a plug-in
// makes them: any bytes as a script, line by line through the parser, then the whole script
// through the runner, whose commands move, click, drag and hover over two windows, answer
// their menu and message box, set the clock, let time pass, wait, print and take snapshots.
//
// Snapshots go to a private folder: a line naming a file elsewhere is rewritten to a file
// there (the runner writes wherever a script says, which a person's script may want).

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "shell/app/ScriptCommand.h"
#include "shell/app/ScriptRunner.h"
#include "shell/app/ScriptSource.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace nimbora::shell;

nimbora::shell::OffscreenBackend* backend = nullptr;
VeskelWND* windows[2] = {};
std::string folder;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "script fuzzer: %s\n", what);
        std::abort();
    }
}

void VESKEL_STDCALL OneShot(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
}

// A plug-in's window procedure in small: a menu on a right click, a message box on a double
// click, hover tracking on a move, a timer on a command.
LRESULT VESKEL_STDCALL WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_RBUTTONDOWN: {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1026, "Update");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, 1025, "Setup");
        POINT at{};
        GetCursorPos(&at);
        TrackPopupMenu(menu, 0, at.x, at.y, 0, window, nullptr);
        DestroyMenu(menu);
        break;
    }
    case WM_LBUTTONDBLCLK:
        MessageBoxA(nullptr, "Details?", "Error", MB_OK | MB_ICONWARNING);
        break;
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window,
                              HOVER_DEFAULT};
        TrackMouseEvent(&track);
        break;
    }
    case WM_COMMAND:
        SetTimer(window, 7, static_cast<UINT>(wParam & 0xFFFF), &OneShot);
        break;
    default:
        break;
    }
    return 0;
}

// The script with every snapshot's file inside the private folder.
std::string Confined(const std::string& script) {
    std::istringstream in(script);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        const auto command = nimbora::shell::ParseScriptCommand(line);
        if (command && command.Value().Action == nimbora::shell::ScriptCommand::Verb::Snapshot) {
            line = "snapshot " + std::to_string(command.Value().Window) + " shot.png";
        } else if (!command) {
            Check(!command.Error().empty(), "a line refused without a reason");
        }
        out += line + "\n";
    }
    return out;
}

// Made at the first input rather than at initialization: libFuzzer starts a thread of its own
// in between, and the window system counts the threads that come after its start as workers
// that `wait` waits for.
void StartWindows() {
    using namespace nimbora;
    auto owned = std::make_unique<OffscreenBackend>();
    backend = owned.get();
    WindowSystem::WithoutStarting().Start(std::move(owned), ClockMode::Manual);
    char pattern[] = "/tmp/nimbora-script-fuzz-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "no temporary folder");
    folder = pattern;
    const std::string back = folder + "/back.png";
    SurfacePtr image = NewImage(60, 40);
    {
        CairoPtr cr(cairo_create(image.get()));
        cairo_set_source_rgb(cr.get(), 0.2, 0.3, 0.6);
        cairo_paint(cr.get());
    }
    Check(cairo_surface_write_to_png(image.get(), back.c_str()) == CAIRO_STATUS_SUCCESS,
          "no background");
    windows[0] = CreateVeskelWND(10, 10, 1, 1, VWF_STANDARD, &WindowProc, 1, 0);
    windows[1] = CreateVeskelWND(100, 10, 1, 1, VWF_STANDARD, nullptr, 1, 0);
    for (VeskelWND* w : windows) {
        Check(w != nullptr && w->LoadPicture(back.c_str()) == 0, "no window");
        w->SetLayerHint(0, "hint\rtext");
        w->SetVisible(1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    if (backend == nullptr) {
        StartWindows();
    }
    const std::string script = Confined(std::string(reinterpret_cast<const char*>(data), size));
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    ws.SetPosition(windows[0]->GetHandle(), 10, 10);
    ws.SetPosition(windows[1]->GetHandle(), 100, 10);

    // The script from a file in memory, as a script file is read.
    const int fd = ::memfd_create("script", MFD_CLOEXEC);
    Check(fd >= 0 &&
              ::write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size()) &&
              ::lseek(fd, 0, SEEK_SET) == 0,
          "no script file");
    ScriptSource source(fd, -1);
    std::ostringstream out;
    ScriptRunner runner(source, *backend, out, folder);
    runner.RunLeadingClock();
    const bool done = runner.Run(nullptr);
    Check(done != runner.Failed() || !source.Error().empty(), "a failure without its line");
    Check(!runner.Failed() || runner.Error().rfind("script line ", 0) == 0,
          "a failure that names no line");
    ws.Drain();
    ::close(fd);
    ::unlink((folder + "/shot.png").c_str());
    return 0;
}
