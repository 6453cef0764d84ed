// What veskel brings into its process. A run that shows no window, `describe` and `config`
// map no toolkit or display library: the desktop backends and the settings dialog are
// modules, opened only when a run shows windows on a desktop or a dialog opens. A module is
// opened only from the program's own module folder, and only when nobody but its owner could
// have changed it.

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nimbora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Toolkit and display libraries, by the start of their file name.
constexpr std::string_view kDisplayLibraries[] = {"libgtk",   "libgdk",       "libatk",
                                                  "libatspi", "libwayland",   "libX",
                                                  "libxcb",   "libxkbcommon", "libepoxy"};

// "libX11" for "/usr/lib/x86_64-linux-gnu/libX11.so.6.4.0" and for "libX11.so.6".
std::string Stem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name.substr(0, name.find(".so")));
}

bool IsDisplayLibrary(const std::string& stem) {
    for (std::string_view start : kDisplayLibraries) {
        if (stem.starts_with(start)) {
            return true;
        }
    }
    return false;
}

// The shared libraries a process maps now.
std::set<std::string> MappedLibraries(pid_t pid) {
    std::set<std::string> libraries;
    std::istringstream maps(ReadFile("/proc/" + std::to_string(pid) + "/maps"));
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos) {
            libraries.insert(Stem(std::string_view(line).substr(path)));
        }
    }
    return libraries;
}

// Debian's cairo is built with its X11 surfaces, so its own X and xcb libraries come with
// drawing; they never meet a display unless a backend opens one. They are read from this
// process, which links no toolkit, once cairo is loaded.
const std::set<std::string>& DrawingOwn() {
    static const std::set<std::string> own = [] {
        EXPECT_NE(dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
        std::set<std::string> display;
        for (const std::string& library : MappedLibraries(getpid())) {
            if (IsDisplayLibrary(library)) {
                display.insert(library);
            }
        }
        return display;
    }();
    return own;
}

// The toolkit and display libraries among `libraries` that drawing does not bring.
std::string Unexpected(const std::set<std::string>& libraries) {
    const std::set<std::string>& own = DrawingOwn();
    std::string found;
    for (const std::string& library : libraries) {
        if (IsDisplayLibrary(library) && !own.contains(library)) {
            found += (found.empty() ? "" : " ") + library;
        }
    }
    return found;
}

// veskel without a display, so that nothing would open one by chance.
ProcessLaunch WithoutDisplay(std::vector<std::string> args, std::vector<std::string> setEnv = {},
                             const std::string& program = VESKEL_PROGRAM) {
    return ProcessLaunch{
        program, std::move(args), std::move(setEnv), {"DISPLAY", "WAYLAND_DISPLAY"}};
}

TEST(VeskelLibraries, AnOffscreenRunWithWindowsDrawnMapsNoToolkitOrDisplayLibrary) {
    TempFolder folder;
    Process veskel(WithoutDisplay({"run", "--offscreen", "--config-dir", folder.File("config"),
                                   "--script", "-", TEST_PLUGIN}));
    veskel.Write("print\n");
    // The windows are listed once the plug-in has made and drawn them; the script then waits
    // for its next line.
    ASSERT_TRUE(veskel.WaitForOutput(Stream::Out, "layers of window 1", 20s)) << veskel.Out();
    const std::set<std::string> mapped = MappedLibraries(veskel.Pid());
    // The map is the running veskel's, with the plug-in in it and the window library drawing.
    EXPECT_TRUE(mapped.contains("libtestplugin")) << "no plug-in in the map";
    EXPECT_TRUE(mapped.contains("libpangocairo-1.0")) << "no drawing library in the map";
    EXPECT_EQ(Unexpected(mapped), "");
    veskel.CloseInput();
    ASSERT_TRUE(veskel.Wait(60s));
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
}

// Blocked reading its standard input: the kernel shows the read system call (0) on fd 0.
bool WaitsForInput(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadFile("/proc/" + std::to_string(pid) + "/syscall").starts_with("0 0x0 ")) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

TEST(VeskelLibraries, ConfigWaitingForAPasswordMapsNoToolkitOrDisplayLibrary) {
    TempFolder folder;
    Process veskel(WithoutDisplay(
        {"config", "--config-dir", folder.Path(), NIMBORA_PLUGIN_EN, "ProxyPassword=-"}));
    ASSERT_TRUE(WaitsForInput(veskel.Pid())) << veskel.Err();
    const std::set<std::string> mapped = MappedLibraries(veskel.Pid());
    EXPECT_TRUE(mapped.contains("libVeskelEx")) << "not veskel's map";
    EXPECT_EQ(Unexpected(mapped), "");
    veskel.Write("s3cret\n");
    veskel.CloseInput();
    ASSERT_TRUE(veskel.Wait(60s));
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
}

// Every library the dynamic loader brought in over a whole run of veskel, from its own log:
// these commands end before their map could be read.
std::set<std::string> LoadedOverTheRun(const std::vector<std::string>& args) {
    TempFolder folder;
    const ProcessResult run = RunProcess(
        WithoutDisplay(args, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + folder.File("loader")}));
    EXPECT_EQ(run.Status, 0) << run.Err;

    std::set<std::string> loaded;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        std::istringstream log(ReadFile(entry.path().string()));
        std::string line;
        while (std::getline(log, line)) {
            // "     12345:	file=libX11.so.6 [0];  needed by /usr/lib/.../libcairo.so.2 [0]"
            const std::size_t at = line.find("file=");
            if (at != std::string::npos) {
                const std::size_t end = line.find_first_of(" [", at);
                loaded.insert(Stem(line.substr(at + 5, end - at - 5)));
            }
        }
    }
    return loaded;
}

TEST(VeskelLibraries, DescribeAndConfigLoadNoToolkitOrDisplayLibrary) {
    TempFolder config;
    const std::vector<std::vector<std::string>> commands = {
        {"describe", TEST_PLUGIN},
        {"describe", NIMBORA_PLUGIN_EN},
        {"config", "--config-dir", config.Path(), NIMBORA_PLUGIN_EN},
        {"config", "--config-dir", config.Path(), NIMBORA_PLUGIN_EN, "tounid=27612"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command.back());
        const std::set<std::string> loaded = LoadedOverTheRun(command);
        EXPECT_TRUE(loaded.contains("libnimbora-en") || loaded.contains("libtestplugin"))
            << "the loader's log does not show the plug-in";
        EXPECT_EQ(Unexpected(loaded), "");
    }
}

// The modules of the build tree lie where the program looks for them, and the check above
// would see them: the xcb backend brings no toolkit, each of the others brings GTK.
TEST(VeskelLibraries, TheModulesLieInTheProgramsModuleFolderAndBringTheToolkit) {
    DrawingOwn(); // before the toolkit is in this process
    const fs::path folder =
        fs::canonical(fs::path(VESKEL_PROGRAM).parent_path() / ".." / "lib" / "veskel" / "modules");
    const struct {
        const char* Path;
        const char* Entry;
        bool Toolkit; // GTK is mapped once it is loaded (the xcb one comes first)
    } modules[] = {{BACKEND_XCB_MODULE, "VeskelOpenBackend", false},
                   {POPUPS_MODULE, "VeskelOpenPopups", true},
                   {BACKEND_X11_MODULE, "VeskelOpenBackend", true},
                   {DIALOG_MODULE, "VeskelOpenSettingsDialog", true}};
    for (const auto& module : modules) {
        SCOPED_TRACE(module.Path);
        EXPECT_EQ(fs::canonical(module.Path).parent_path(), folder);
        void* handle = dlopen(module.Path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        EXPECT_NE(dlsym(handle, module.Entry), nullptr);
        const std::string mapped = Unexpected(MappedLibraries(getpid()));
        EXPECT_EQ(mapped.find("libgtk-3") != std::string::npos, module.Toolkit) << mapped;
    }
}

// A copy of veskel in a folder of its own, with its module folder: the module there is what
// each case makes it. Without a display, a module that is opened says so, and the run goes
// on offscreen.
TEST(VeskelLibraries, AModuleIsOpenedOnlyFromTheProgramsFolderAndWhenNobodyElseCouldChangeIt) {
    const bool root = geteuid() == 0;
    const struct Case {
        const char* Name;
        const char* Module; // what lies in the folder as backend-x11.so, or nothing
        mode_t Mode;        // of the module
        mode_t FolderMode;  // of the module folder
        bool OtherOwner;    // the module belongs to another user (root only)
        const char* Said;   // on the error output
    } cases[] = {
        {"a sound module", BACKEND_X11_MODULE, 0755, 0755, false,
         "no display (DISPLAY is not set)"},
        {"none, though the current folder has one", nullptr, 0, 0755, false, "it is not there"},
        {"writable by others", BACKEND_X11_MODULE, 0757, 0755, false, "others than its owner"},
        {"a folder writable by others", BACKEND_X11_MODULE, 0755, 0777, false, "its folder"},
        {"another user's", BACKEND_X11_MODULE, 0755, 0755, true, "others than its owner"},
        {"not a backend", DIALOG_MODULE, 0755, 0755, false, "has no VeskelOpenBackend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.OtherOwner && !root) {
            continue; // only root can give a file away
        }
        TempFolder folder;
        const fs::path program = fs::path(folder.Path()) / "bin" / "veskel";
        const fs::path modules = fs::path(folder.Path()) / "lib" / "veskel" / "modules";
        fs::create_directories(program.parent_path());
        fs::create_directories(modules);
        fs::copy_file(VESKEL_PROGRAM, program);
        // The current folder's ../lib/veskel/modules holds a sound module: never looked at.
        const fs::path elsewhere = fs::path(folder.Path()) / "cwd" / "bin";
        fs::create_directories(elsewhere.parent_path() / "lib" / "veskel" / "modules");
        fs::create_directories(elsewhere);
        fs::copy_file(BACKEND_X11_MODULE,
                      elsewhere.parent_path() / "lib" / "veskel" / "modules" / "backend-x11.so");
        if (c.Module) {
            const fs::path file = modules / "backend-x11.so";
            fs::copy_file(c.Module, file);
            ASSERT_EQ(chmod(file.c_str(), c.Mode), 0);
            if (c.OtherOwner) {
                ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
            }
        }
        ASSERT_EQ(chmod(modules.c_str(), c.FolderMode), 0);

        ProcessLaunch launch = WithoutDisplay(
            {"run", "--config-dir", folder.File("config"), TEST_PLUGIN}, {}, program.string());
        launch.WorkDir = elsewhere.string();
        Process veskel(launch);
        EXPECT_TRUE(veskel.WaitForOutput(Stream::Err, "SIGTERM ends it", 20s)) << veskel.Err();
        const std::string err = veskel.Err();
        EXPECT_NE(err.find(c.Said), std::string::npos) << err;
        EXPECT_NE(err.find("running offscreen"), std::string::npos) << err;
        veskel.Signal(SIGTERM);
        ASSERT_TRUE(veskel.Wait(60s));
        EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
    }
}

} // namespace
} // namespace nimbora::test
