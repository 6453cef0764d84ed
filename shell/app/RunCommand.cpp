#include "shell/app/RunCommand.h"

#include "shell/app/DesktopBackend.h"
#include "shell/app/EventReport.h"
#include "shell/app/HostWindow.h"
#include "shell/app/PluginLibrary.h"
#include "shell/app/RunSettingsDialog.h"
#include "shell/app/ScriptRunner.h"
#include "shell/app/ScriptSource.h"
#include "shell/app/SeedStore.h"
#include "shell/app/ToolkitEnvironment.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/settings/SettingsSession.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/veskelex/FontSetUp.h"
#include "shell/veskelex/WindowSystem.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <glib-unix.h>
#include <glib.h>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace nimbora {
namespace {

// What THostInfo.HostContext carries; the window library does not look at it.
constexpr std::uint32_t kHostContext = 1;
// How long the end of a run waits for threads of the plug-in before it unloads the code.
constexpr unsigned kWorkerGraceMilliseconds = 5000;

struct Stop {
    bool requested = false;
    GMainLoop* loop = nullptr;
};

gboolean OnSignal(gpointer data) {
    auto* stop = static_cast<Stop*>(data);
    stop->requested = true;
    if (stop->loop) {
        g_main_loop_quit(stop->loop);
    }
    return G_SOURCE_CONTINUE;
}

// A script drives the shell's own input and answers its menus: it runs offscreen. Otherwise
// the desktop when there is one, said on the error output with what it shows on; without one
// the run goes on offscreen, said too, so that a plug-in can still be tried on a machine with
// no screen. Only a desktop run opens a desktop module.
std::unique_ptr<Backend> ChooseBackend(const CommandLine& line, std::ostream& err) {
    if (line.offscreen || line.script) {
        return std::make_unique<OffscreenBackend>();
    }
    DesktopBackend desktop = OpenDesktopBackend();
    if (desktop.backend) {
        err << "veskel: windows on " << desktop.shown
            << (desktop.error.empty() ? "" : " (" + desktop.error + ")") << "\n";
        return std::move(desktop.backend);
    }
    err << "veskel: " << desktop.error << "; running offscreen (windows are kept in memory)\n";
    return std::make_unique<OffscreenBackend>();
}

} // namespace

std::string ConfigFolder(const CommandLine& line) {
    if (line.configDir) {
        return *line.configDir;
    }
    const char* xdg = g_getenv("XDG_CONFIG_HOME");
    if (xdg && g_path_is_absolute(xdg)) {
        return std::string(xdg) + "/veskel";
    }
    return std::string(g_get_home_dir()) + "/.config/veskel";
}

int Run(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // Before any thread: what the desktop's toolkit is told; then the fonts are read alongside
    // the toolkit's start. (Offscreen, the fonts wait for the first text: a run that draws
    // none never reads them.)
    std::optional<FontSetUp> fonts;
    if (!line.offscreen && !line.script) {
        PrepareToolkitEnvironment(ToolkitUse::Windows);
        fonts.emplace();
    }
    PluginLibrary library;
    std::string error;
    if (!library.open(line.plugin, error)) {
        err << "veskel: cannot load " << line.plugin << ": " << error << "\n";
        return 1;
    }
    if (const std::vector<std::string> missing = library.missingExports(); !missing.empty()) {
        err << "veskel: " << line.plugin << " is not a Veskel plug-in: it does not export";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            err << (i ? ", " : " ") << missing[i];
        }
        err << "\n";
        return 1;
    }

    std::ifstream scriptFile;
    if (line.script && *line.script != "-") {
        if (std::filesystem::is_directory(*line.script)) {
            err << "veskel: the script " << *line.script << " is a folder, not a file\n";
            return 1;
        }
        scriptFile.open(*line.script);
        if (!scriptFile) {
            err << "veskel: cannot read the script " << *line.script << "\n";
            return 1;
        }
    }

    const std::string moduleName = ModuleNameOf(line.plugin);
    const std::string storePath = ConfigFolder(line) + "/" + moduleName + ".ini";
    // Anything but a file there could never be written: the settings would be lost.
    if (std::error_code probe; std::filesystem::exists(storePath, probe) &&
                               !std::filesystem::is_regular_file(storePath, probe)) {
        err << "veskel: the store " << storePath << " is not a file\n";
        return 1;
    }
    SeedNewStoreAndReport(line.plugin, library.getPluginInfo()(), storePath, err);
    const TConfigStore store = StarterOpenStore(storePath.c_str());
    if (store == 0) {
        err << "veskel: cannot open the store " << storePath << "\n";
        return 1;
    }

    // A thread sanitizer starts a thread of its own with the first thread of the process;
    // one started and ended here puts it before the baseline of the plug-in's workers.
    std::thread([] {}).join();
    WindowSystem& ws = WindowSystem::Instance();
    std::unique_ptr<Backend> chosen = ChooseBackend(line, err);
    auto* offscreen = dynamic_cast<OffscreenBackend*>(chosen.get());
    ws.start(std::move(chosen), line.script ? ClockMode::Manual : ClockMode::Real);

    Stop stop;
    const guint sigint = g_unix_signal_add(SIGINT, &OnSignal, &stop);
    const guint sigterm = g_unix_signal_add(SIGTERM, &OnSignal, &stop);

    const TPluginInfo* info = library.getPluginInfo()();
    int status = 0;
    {
        auto host = std::make_unique<HostWindow>(out, info, store);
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
        hostInfo.HostWindow = host->handle();
        hostInfo.HostContext = kHostContext;

        std::unique_ptr<ScriptSource> source;
        std::unique_ptr<ScriptRunner> runner;
        if (line.script) {
            source = std::make_unique<ScriptSource>(
                *line.script == "-" ? static_cast<std::istream&>(std::cin) : scriptFile);
            runner = std::make_unique<ScriptRunner>(*source, *offscreen, out,
                                                    line.snapshots.value_or("."));
        }

        // Applying settings restarts the plug-in with the same host record.
        SettingsSession settings(info, storePath, [&] {
            library.doneModule()();
            ws.drain();
            library.initGlobalModule()(&hostInfo);
            ws.drain();
        });
        host->setModuleName(moduleName);
        // On a desktop the settings message opens the dialog; offscreen, the host window
        // prints the rows.
        std::optional<RunSettingsDialog> dialog;
        if (!offscreen) {
            dialog.emplace(settings, out);
            host->setSettingsOpener([&] { dialog->Open(); });
        }
        if (runner) {
            runner->setSettings(&settings);
            runner->runLeadingClock();
        }
        library.initGlobalModule()(&hostInfo);
        ws.drain();

        if (runner) {
            if (!runner->run([&] { return stop.requested; })) {
                err << "veskel: " << runner->error() << "\n";
                status = 1;
            } else if (!source->Error().empty()) {
                err << "veskel: " << source->Error() << "\n";
                status = 1;
            }
        } else {
            stop.loop = g_main_loop_new(ws.context(), FALSE);
            err << "veskel: " << moduleName << " runs; SIGINT or SIGTERM ends it" << std::endl;
            if (!stop.requested) {
                g_main_loop_run(stop.loop);
            }
            g_main_loop_unref(stop.loop);
            stop.loop = nullptr;
        }

        library.doneModule()();
        runner.reset();
        // Nothing of the plug-in runs after DoneModule: windows it left are ended without a
        // word to it, and what is still posted to them goes.
        ws.endWindows();
        if (!ws.waitIdle(kWorkerGraceMilliseconds)) {
            err << "veskel: threads of the plug-in still run; its code stays loaded\n";
            library.keep();
        }
        host.reset();
    }
    g_source_remove(sigint);
    g_source_remove(sigterm);
    ws.shutdown();
    StarterCloseStore(store);
    library.close();
    return status;
}

} // namespace nimbora
