#include "shell/app/RunCommand.h"

#include "shell/app/DesktopBackend.h"
#include "shell/app/EventReport.h"
#include "shell/app/HostWindow.h"
#include "shell/app/NewWindowPlacing.h"
#include "shell/app/PluginLibrary.h"
#include "shell/app/RunSettingsDialog.h"
#include "shell/app/ScriptRunner.h"
#include "shell/app/ScriptSource.h"
#include "shell/app/SeedStore.h"
#include "shell/app/StopSignals.h"
#include "shell/app/ToolkitEnvironment.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/settings/SettingsSession.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/store/RegularFile.h"
#include "shell/store/RunLock.h"
#include "shell/store/StoreFile.h"
#include "shell/veskelex/FontSetUp.h"
#include "shell/veskelex/PluginLog.h"
#include "shell/veskelex/WindowSystem.h"

#include <glib-unix.h>
#include <glib.h>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// What THostInfo.HostContext carries; the window library does not look at it.
constexpr std::uint32_t kHostContext = 1;
// How long the end of a run waits for threads of the plug-in before it unloads the code.
constexpr unsigned kWorkerGraceMilliseconds = 5000;

// The exit status of a scripted run that a signal stopped before its end.
constexpr int kStoppedStatusBase = 128;

// Once: the signal's byte stays in the pipe, and a watch that kept firing would starve the
// idle work of a menu's loop. A menu open at the stop is closed, so that the run can end.
gboolean OnStop(gint /*fd*/, GIOCondition /*condition*/, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    if (WindowSystem* ws = WindowSystem::IfRunning()) {
        ws->EndModal();
    }
    return G_SOURCE_REMOVE;
}

// Anything but a regular file at the store's name could not be kept: the run refuses it.
// A store that cannot be read is said, and the run goes on with the plug-in's defaults.
bool CheckStore(const std::string& path, std::ostream& err) {
    const RegularFile file = RegularFile::Open(path, kMaxStoreBytes, false);
    switch (file.State()) {
    case RegularFileState::Opened:
    case RegularFileState::Missing:
        return true;
    case RegularFileState::Unreadable:
        err << "veskel: the store " << path << " " << file.Problem()
            << "; the plug-in starts with its defaults, and what it saves is lost\n";
        return true;
    default:
        err << "veskel: the store " << path << " " << file.Problem() << "\n";
        return false;
    }
}

// A script drives the shell's own input and answers its menus: it runs offscreen. Otherwise
// the desktop when there is one, said on the error output with what it shows on; without one
// the run goes on offscreen, said too, so that a plug-in can still be tried on a machine with
// no screen. Only a desktop run opens a desktop module.
// `toolkitLater` tells whether the backend starts the toolkit only later, for a popup.
std::unique_ptr<Backend> ChooseBackend(const CommandLine& line,
                                       const std::optional<ToolkitEnvironment>& toolkit,
                                       std::ostream& err, bool& toolkitLater) {
    toolkitLater = false;
    if (line.Offscreen || line.Script) {
        return std::make_unique<OffscreenBackend>();
    }
    WindowSystem& system = WindowSystem::WithoutStarting();
    DesktopBackend desktop = OpenDesktopBackend(
        BackendLinks{system.Input(), system}, line.Backend && *line.Backend == "gtk",
        toolkit ? toolkit->SetHere() : std::vector<std::string>{});
    toolkitLater = desktop.ToolkitLater;
    if (desktop.Backend) {
        err << "veskel: windows on " << desktop.Shown
            << (desktop.Error.empty() ? "" : " (" + desktop.Error + ")") << "\n";
        return std::move(desktop.Backend);
    }
    err << "veskel: " << desktop.Error << "; running offscreen (windows are kept in memory)\n";
    return std::make_unique<OffscreenBackend>();
}

} // namespace

std::string ConfigFolder(const CommandLine& line) {
    if (line.ConfigDir) {
        return *line.ConfigDir;
    }
    const char* xdg = g_getenv("XDG_CONFIG_HOME");
    if (xdg && g_path_is_absolute(xdg)) {
        return std::string(xdg) + "/veskel";
    }
    return std::string(g_get_home_dir()) + "/.config/veskel";
}

int Run(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // Before any thread: what the desktop's toolkit is told; then, where the toolkit starts
    // with the windows, the fonts are read alongside its start. Otherwise they wait for the
    // first text: offscreen a run that draws none never reads them, and the xcb backend's
    // first text falls while the window manager maps the windows, where reading them costs
    // the start nothing (read on a thread beside the start instead, they slowed it: the two
    // share the allocator's lock).
    std::optional<ToolkitEnvironment> toolkit;
    std::optional<FontSetUp> fonts;
    if (!line.Offscreen && !line.Script) {
        toolkit.emplace(ToolkitUse::Windows);
        if (ToolkitStartsWithWindows(line.Backend && *line.Backend == "gtk")) {
            fonts.emplace();
        }
    }
    PluginLibrary library;
    if (const base::Result<void> opened = library.Open(line.Plugin); !opened) {
        err << "veskel: cannot load " << line.Plugin << ": " << opened.Error() << "\n";
        return 1;
    }
    if (const std::vector<std::string> missing = library.MissingExports(); !missing.empty()) {
        err << "veskel: " << line.Plugin << " is not a Veskel plug-in: it does not export";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            err << (i ? ", " : " ") << missing[i];
        }
        err << "\n";
        return 1;
    }

    RegularFile scriptFile;
    if (line.Script && *line.Script != "-") {
        scriptFile = RegularFile::Open(*line.Script, ScriptSource::kMaxScriptBytes, true);
        if (!scriptFile.Ok()) {
            err << "veskel: the script " << *line.Script << " " << scriptFile.Problem() << "\n";
            return 1;
        }
    }

    const std::string moduleName = ModuleNameOf(line.Plugin);
    const std::string storePath = ConfigFolder(line) + "/" + moduleName + ".ini";
    if (!CheckStore(storePath, err)) {
        return 1;
    }
    const RunLock running(storePath);
    if (running.HeldByAnother()) {
        err << "veskel: " << moduleName << " is already running with the store " << storePath;
        if (running.Holder() > 0) {
            err << " (process " << running.Holder() << ")";
        }
        err << "; this run ends\n";
        return 1;
    }
    if (!running.Held()) {
        // Not a reason to refuse the widget: it runs unguarded, and says so.
        err << "veskel: cannot mark the run of " << moduleName << ": " << running.Problem() << "\n";
    }
    // From here on a signal ends the run where it is, at the latest when the plug-in has
    // started.
    const StopSignals stop;
    SeedNewStoreAndReport(line.Plugin, library.GetPluginInfo()(), storePath, err);
    const TConfigStore store = StarterOpenStore(storePath.c_str());
    if (store == 0) {
        err << "veskel: cannot open the store " << storePath << "\n";
        return 1;
    }

#if defined(__SANITIZE_THREAD__)
    // A thread sanitizer starts a thread of its own with the first thread of the process;
    // one started and ended here puts it before the baseline of the plug-in's workers.
    std::thread([] {}).join();
#endif
    WindowSystem& ws = WindowSystem::WithoutStarting();
    bool toolkitLater = false;
    std::unique_ptr<Backend> chosen = ChooseBackend(line, toolkit, err, toolkitLater);
    fonts.reset(); // read by now, or nearly: the environment may change again
    // A toolkit that starts only with the first popup still needs what it is told; the
    // backend keeps it from the programs it starts.
    if (toolkit && !toolkitLater) {
        toolkit->Started();
    }
    auto* offscreen = dynamic_cast<OffscreenBackend*>(chosen.get());
    ws.Start(std::move(chosen), line.Script ? ClockMode::Manual : ClockMode::Real);

    const TPluginInfo* info = library.GetPluginInfo()();
    int status = 0;
    {
        // The host's reports (a settings request, a modal box) are for scripts and for
        // --verbose; a person's terminal gets what concerns the person.
        std::ostream quiet(nullptr);
        auto host =
            std::make_unique<HostWindow>(offscreen || line.Verbose ? out : quiet, info, store);
        std::optional<EventReport> events;
        if (offscreen) {
            events.emplace(*offscreen, out);
        }
        // The shell keeps the module record and the name behind it for the whole run.
        TModuleEntry entry{};
        entry.ModuleName = moduleName.c_str();
        THostInfo hostInfo{};
        hostInfo.Size = static_cast<std::int32_t>(sizeof(THostInfo));
        hostInfo.ModuleEntry = &entry;
        hostInfo.ConfigStore = store;
        hostInfo.HostWindow = host->Handle();
        hostInfo.HostContext = kHostContext;

        std::unique_ptr<ScriptSource> source;
        std::unique_ptr<ScriptRunner> runner;
        if (line.Script) {
            source = std::make_unique<ScriptSource>(
                *line.Script == "-" ? STDIN_FILENO : scriptFile.Fd(), stop.Fd());
            runner = std::make_unique<ScriptRunner>(*source, *offscreen, out,
                                                    line.Snapshots.value_or("."));
        }

        // Windows the store holds no place for get one on the free desktop, at the start and
        // at every restart (a town added meanwhile).
        const std::string defaultsPath = DefaultsPathFor(line.Plugin);
        const auto placeNewWindows = [&] {
            PlaceNewWindowsInStore(defaultsPath, info, storePath, ws.DisplayBackend(), err);
        };
        // Applying settings restarts the plug-in with the same host record.
        SettingsSession settings(info, storePath, [&] {
            library.DoneModule()();
            ws.Drain();
            placeNewWindows();
            library.InitGlobalModule()(&hostInfo);
            ws.Drain();
        });
        host->SetModuleName(moduleName);
        SetLoggedPluginName(moduleName);
        // On a desktop the settings message opens the dialog; offscreen, the host window
        // prints the rows.
        std::optional<RunSettingsDialog> dialog;
        if (!offscreen) {
            dialog.emplace(settings, out, defaultsPath);
            host->SetSettingsOpener([&] { dialog->Open(); });
        }
        if (runner) {
            runner->SetSettings(&settings);
            runner->RunLeadingClock();
        }
        placeNewWindows();
        library.InitGlobalModule()(&hostInfo);
        ws.Drain();

        if (runner) {
            if (!runner->Run([&] { return stop.Requested(); })) {
                err << "veskel: " << runner->Error() << "\n";
                status = 1;
            } else if (!source->Error().empty()) {
                err << "veskel: " << source->Error() << "\n";
                status = 1;
            }
            if (stop.Requested()) {
                err << "veskel: stopped by signal " << stop.Signal() << " before the script's end"
                    << std::endl;
                status = kStoppedStatusBase + stop.Signal();
            }
        } else {
            GMainLoop* loop = g_main_loop_new(ws.Context(), FALSE);
            GSource* watch = g_unix_fd_source_new(stop.Fd(), G_IO_IN);
            g_source_set_callback(watch, G_SOURCE_FUNC(&OnStop), loop, nullptr);
            g_source_attach(watch, ws.Context());
            err << "veskel: " << moduleName << " runs; SIGINT or SIGTERM ends it" << std::endl;
            if (!stop.Requested()) {
                g_main_loop_run(loop);
            }
            g_source_destroy(watch);
            g_source_unref(watch);
            g_main_loop_unref(loop);
        }

        library.DoneModule()();
        runner.reset();
        // Nothing of the plug-in runs after DoneModule: windows it left are ended without a
        // word to it, and what is still posted to them goes.
        ws.EndWindows();
        if (!ws.WaitIdle(kWorkerGraceMilliseconds)) {
            err << "veskel: threads of the plug-in still run; its code stays loaded\n";
            library.Keep();
        }
        host.reset();
    }
    ws.Shutdown();
    StarterCloseStore(store);
    library.Close();
    return status;
}

} // namespace nimbora::shell
