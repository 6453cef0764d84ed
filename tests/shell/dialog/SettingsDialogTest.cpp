// The settings dialog on a private X desktop, driven as a person drives it: `veskel settings`
// with the real plug-in files, keys typed with xdotool, the store read afterwards. A
// screenshot of each build's dialog is left in the build tree (screenshots/) to look at.

#include "tests/support/FakeWeatherProvider.h"
#include "tests/support/FeedServer.h"
#include "tests/support/FeedsService.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {
namespace {

using namespace std::chrono_literals;

class SettingsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XServer;
        std::string error;
        if (!server->Start(error)) {
            startError = error;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(startError.empty()) << startError; }
    void TearDown() override { process.reset(); }

    // Starts the dialog with the row's control focused and waits until its window is viewable.
    unsigned long Open(const char* plugin, const char* title, const char* focus) {
        const std::string dir = folder.File("config");
        process = std::make_unique<Process>(ProcessLaunch{
            VESKEL_PROGRAM, {"settings", "--config-dir", dir, "--focus", focus, plugin}, {}, {}});
        unsigned long window = 0;
        XServer::WaitFor(
            [&] {
                window = server->FindByTitle(title);
                return window != 0 && server->Viewable(window);
            },
            // A loaded machine can take long to start GTK under the sanitizers.
            30s);
        // Keys go to the focused window: wait until the window manager has given it the focus.
        const bool focused =
            window != 0 &&
            XServer::WaitFor(
                [&] {
                    const CommandResult active = server->Run({"xdotool", "getactivewindow"});
                    return active.Output == std::to_string(window) + "\n";
                },
                5s);
        return focused ? window : 0;
    }
    void Keys(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(server->Run(argv).Status, 0);
    }
    // Everything the program printed, once it has ended.
    std::string Ended() {
        EXPECT_TRUE(process->Wait(60s));
        const std::string text = process->Out() + process->Err();
        process.reset();
        return text;
    }
    void Screenshot(const std::string& name) {
        std::filesystem::create_directories(SCREENSHOT_DIR);
        std::string error;
        EXPECT_TRUE(server->Screenshot(std::string(SCREENSHOT_DIR) + "/" + name, error)) << error;
    }

    static XServer* server;
    static std::string startError;
    TempFolder folder;
    std::unique_ptr<Process> process;
};

XServer* SettingsDialog::server = nullptr;
std::string SettingsDialog::startError;

TEST_F(SettingsDialog, ATownTypedAndAppliedReachesTheStoreOfBothBuilds) {
    struct Build {
        const char* Plugin;
        const char* Title;
        const char* Pages;
        const char* Store;
    };
    const Build builds[] = {
        {NIMBORA_PLUGIN_RU, "Settings: Veskel Nimbora", "Основные, Скин, Города",
         "libnimbora-ru.ini"},
        {NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "Main, Skin, City",
         "libnimbora-en.ini"},
    };
    for (const Build& build : builds) {
        SCOPED_TRACE(build.Plugin);
        const std::string store = folder.File("config/" + std::string(build.Store));
        std::filesystem::create_directories(folder.File("config"));
        std::ofstream(store) << "[Nimbora]\nProxyPassword=***\nHash=\\x0Bx\ntounid=1\n";
        ASSERT_NE(Open(build.Plugin, build.Title, "tounid"), 0u);
        Keys({"key", "ctrl+a"});
        Keys({"type", "27612"});
        Keys({"key", "alt+a"});
        EXPECT_TRUE(XServer::WaitFor(
            [&] { return ReadFile(store).find("tounid=27612") != std::string::npos; }, 5s));
        Screenshot(std::string("settings-dialog-") + build.Store + ".png");
        Keys({"key", "alt+o"});
        const std::string out = Ended();
        EXPECT_NE(out.find(std::string("settings dialog open: ") + build.Pages + "\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("settings saved in " + store + "\n"), std::string::npos) << out;
        // Only the changed row was written: the password's mark stays as the plug-in left it.
        EXPECT_EQ(ReadFile(store), "[Nimbora]\nProxyPassword=***\nHash=\\x0Bx\ntounid=27612\n");
    }
}

// The unit rows stand on the Main tab, after its other rows, as choices of their own.
TEST_F(SettingsDialog, AUnitChosenOnTheMainTabReachesTheStore) {
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[Nimbora]\ntounid=1\n";
    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "TempUnit"), 0u);
    Keys({"key", "Down"});
    Keys({"key", "alt+a"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return ReadFile(store).find("TempUnit=1") != std::string::npos; }, 5s));
    Screenshot("settings-dialog-units.png");
    Keys({"key", "alt+o"});
    const std::string out = Ended();
    EXPECT_NE(out.find("settings dialog open: Main, Skin, City\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(store), "[Nimbora]\ntounid=1\nTempUnit=1\n");
}

TEST_F(SettingsDialog, CancelWritesNothingAndOnlyWhatAPersonTypedIsWritten) {
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[Nimbora]\nProxyPassword=***\ntounid=1\n";

    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "tounid"), 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", "999"});
    Keys({"key", "alt+c"});
    EXPECT_EQ(Ended().find("saved"), std::string::npos);
    EXPECT_EQ(ReadFile(store), "[Nimbora]\nProxyPassword=***\ntounid=1\n");

    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "ProxyPassword"), 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", "n3w pass"});
    Keys({"key", "alt+o"});
    Ended();
    // Scrambled as the plug-in keeps it ('n' ^ 0x1F is 'q'), never in clear.
    EXPECT_EQ(ReadFile(store), "[Nimbora]\nProxyPassword=***\ntounid=1\nHash=q,h?o~ll\n");

    // A row that is not stored shows 0; a 0 typed there is a person's choice and is written.
    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "tounid2"), 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", "0"});
    Keys({"key", "alt+o"});
    Ended();
    EXPECT_EQ(ReadFile(store),
              "[Nimbora]\nProxyPassword=***\ntounid=1\nHash=q,h?o~ll\ntounid2=0\n");
}

// A skin picture that is not there would show no window, and Setup with it: refused with a
// message, and nothing is written.
TEST_F(SettingsDialog, APictureThatIsNotThereIsRefusedWithAMessage) {
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[Nimbora]\ntounid=1\n";
    const unsigned long dialog =
        Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "BackPic");
    ASSERT_NE(dialog, 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", folder.File("nope.png")});
    Keys({"key", "alt+a"});
    // The message box takes the focus from the dialog.
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const CommandResult active = server->Run({"xdotool", "getactivewindow"});
            return active.Status == 0 && active.Output != std::to_string(dialog) + "\n";
        },
        5s));
    Screenshot("settings-dialog-missing-picture.png");
    Keys({"key", "Return"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const CommandResult active = server->Run({"xdotool", "getactivewindow"});
            return active.Output == std::to_string(dialog) + "\n";
        },
        5s));
    Keys({"key", "alt+c"});
    const std::string out = Ended();
    EXPECT_EQ(out.find("saved in"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(store), "[Nimbora]\ntounid=1\n");
}

// The whole road in a desktop run: the widget's menu, its Setup command, the dialog, Apply,
// and the plug-in restarted with the new value. Needs the shell's desktop backend.
TEST_F(SettingsDialog, SetupInTheWidgetsMenuOpensItAndApplyRestartsThePlugIn) {
    const std::string store = folder.File("config/libtestplugin.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[TestPlugin]\nGreeting=Hi\n";
    const std::string dir = folder.File("config");
    process = std::make_unique<Process>(
        ProcessLaunch{VESKEL_PROGRAM, {"run", "--config-dir", dir, TEST_PLUGIN}, {}, {}});
    std::string errors;
    unsigned long widget = 0;
    XServer::WaitFor(
        [&] {
            errors = process->Err();
            widget = server->FindByTitle("veskel window 1");
            return (widget && server->Viewable(widget)) ||
                   errors.find("offscreen") != std::string::npos;
        },
        15s);
    ASSERT_EQ(errors.find("offscreen"), std::string::npos) << errors;
    ASSERT_NE(widget, 0u) << errors;

    // The test plug-in's window stands at 100,50; its last menu item is Setup.
    Keys({"mousemove", "--sync", "130", "80", "click", "3"});
    ASSERT_TRUE(XServer::WaitFor([&] { return !server->Popups().empty(); }, 10s));
    Keys({"key", "Up", "Return"});
    unsigned long dialog = 0;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            dialog = server->FindByTitle("Settings: Veskel test plug-in");
            return dialog && server->Viewable(dialog) &&
                   server->Run({"xdotool", "getactivewindow"}).Output ==
                       std::to_string(dialog) + "\n";
        },
        10s));
    // The focus starts in the first field (the pictures folder); Greeting is two fields on.
    Keys({"key", "Tab", "Tab", "ctrl+a"});
    Keys({"type", "Hallo Welt"});
    Keys({"key", "alt+a"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return ReadFile(store) == "[TestPlugin]\nGreeting=Hallo Welt\n"; }, 5s))
        << ReadFile(store);
    // The plug-in started again: its first window is gone and a new one is there.
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const unsigned long again = server->FindByTitle("veskel window 3");
            return again && server->Viewable(again) && server->FindByTitle("veskel window 1") == 0;
        },
        10s));
    // What concerns the person reaches the terminal at once, not at the end of the run.
    const std::string applied = "host: settings applied; the plug-in restarts\n";
    EXPECT_TRUE(
        XServer::WaitFor([&] { return process->Out().find(applied) != std::string::npos; }, 5s))
        << process->Out();
    Keys({"key", "alt+c"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            return server->FindByTitle("Settings: Veskel test "
                                       "plug-in") == 0;
        },
        5s));
    process->Signal(SIGTERM);
    const std::string out = Ended();
    // The host's reports are for scripts and --verbose: none on a person's terminal.
    EXPECT_EQ(out.find("host: open settings"), std::string::npos) << out;
    EXPECT_NE(out.find(applied), std::string::npos) << out;
}

// A town added in the dialog of a running widget gets a window of its own beside the first,
// when the plug-in starts again, and the store keeps both places.
TEST_F(SettingsDialog, ATownAddedInSetupGetsAWindowBesideTheFirst) {
    FeedServer feeds;
    feeds.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_EN)));
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::filesystem::create_directories(folder.File("cache"));
    std::ofstream(store) << "[Nimbora]\ntounid=27612\nProxyAdress=" << feeds.Address() << "\n";
    process = std::make_unique<Process>(
        ProcessLaunch{VESKEL_PROGRAM,
                      {"run", "--config-dir", folder.File("config"), NIMBORA_PLUGIN_EN},
                      {"temp=" + folder.File("cache")},
                      {}});
    unsigned long first = 0;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            first = server->FindByTitle("veskel window 1");
            return first && server->Viewable(first);
        },
        15s))
        << process->Err();
    const std::optional<XRect> place = server->Geometry(first);
    ASSERT_TRUE(place);
    // Setup is the menu's last item.
    Keys({"mousemove", "--sync", std::to_string(place->X + 90), std::to_string(place->Y + 60),
          "click", "3"});
    ASSERT_TRUE(XServer::WaitFor([&] { return !server->Popups().empty(); }, 10s));
    Keys({"key", "Up", "Return"});
    unsigned long dialog = 0;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            dialog = server->FindByTitle("Settings: Nimbora weather plugin");
            return dialog && server->Viewable(dialog) &&
                   server->Run({"xdotool", "getactivewindow"}).Output ==
                       std::to_string(dialog) + "\n";
        },
        10s));
    // To the City tab (the Skin tab's slider takes ctrl+Page_Down, so the tabs take the focus
    // there), then past the first town's id and search field to the second id.
    Keys({"key", "ctrl+Page_Down"});
    Keys({"key", "shift+Tab", "Right", "Tab", "Tab", "Tab", "ctrl+a"});
    Keys({"type", "1234"});
    Keys({"key", "alt+o"});
    // Each of the five slots makes its window, then its hint window: the towns are windows 1
    // and 3 of the plug-in's second start, 11 and 13 of the run.
    unsigned long added = 0;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            added = server->FindByTitle("veskel window 13");
            return added && server->Viewable(added);
        },
        15s))
        << ReadFile(store);
    const std::optional<XRect> again = server->Geometry(server->FindByTitle("veskel window 11"));
    const std::optional<XRect> beside = server->Geometry(added);
    ASSERT_TRUE(again && beside);
    EXPECT_EQ(again->X, place->X);
    EXPECT_EQ(again->Y, place->Y);
    EXPECT_GE(beside->X, place->X + place->Width) << beside->X << "," << beside->Y;
    EXPECT_LE(beside->X + beside->Width, 1280);
    const std::string text = ReadFile(store);
    EXPECT_NE(text.find("tounid2=1234\n"), std::string::npos) << text;
    EXPECT_NE(text.find("X2=" + std::to_string(beside->X) + "\n"), std::string::npos) << text;
    Screenshot("town-added-in-setup.png");
    process->Signal(SIGTERM);
    Ended();
}

// The town search beside each town id, against the feed service on loopback with a fake
// geocoding: candidates drop down under the field, best first, the zone's town on top.
class TownSearchDialog : public SettingsDialog {
protected:
    void SetUp() override {
        SettingsDialog::SetUp();
        ClearProxyEnvironment();
        for (const auto& [id, name, region] :
             std::vector<std::tuple<std::int64_t, const char*, const char*>>{
                 {2950159, "Berlin", "State of Berlin"},
                 {2950096, "Berlingerode", "Thuringia"},
                 {524901, "Moscow", "Moscow"}}) {
            FakeTown town;
            town.Id = id;
            town.Names = {{"en", name}};
            town.Region = region;
            town.Country = id == 524901 ? "Russia" : "Germany";
            town.TimeZone = "Europe/Berlin";
            fake.AddTown(town);
        }
        service = std::make_unique<FeedsService>(
            FEEDS_PROGRAM,
            std::vector<std::string>{"serve", "--listen", "127.0.0.1:0", "--api-base", fake.Base(),
                                     "--cache-dir", folder.File("cache")});
        ASSERT_TRUE(service->Started()) << service->Errors();
    }
    void WriteStore(const std::string& proxy) {
        std::filesystem::create_directories(folder.File("config"));
        std::ofstream(Store()) << "[Nimbora]\ntounid=1\ntounid2=524901\nProxyAdress=" << proxy
                               << "\n";
    }
    std::string Store() { return folder.File("config/libnimbora-en.ini"); }
    std::string Address() { return "127.0.0.1:" + std::to_string(service->Port()); }
    // Opens the English dialog with the first town's search field focused.
    void OpenAtSearch() {
        ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "tounid"), 0u);
        Keys({"key", "Tab"});
    }
    // The list under the field, once it is shown.
    std::optional<XRect> List() {
        std::optional<XRect> list;
        XServer::WaitFor(
            [&] {
                const std::vector<unsigned long> popups = server->Popups();
                if (!popups.empty()) {
                    list = server->Geometry(popups.back());
                }
                return list.has_value();
            },
            10s);
        return list;
    }
    bool ListGone() {
        return XServer::WaitFor([&] { return server->Popups().empty(); }, 5s);
    }
    FakeWeatherProvider fake;
    std::unique_ptr<FeedsService> service;
};

TEST_F(TownSearchDialog, TypingShowsTheTownsAndTheKeyboardPicksOne) {
    WriteStore(Address());
    OpenAtSearch();
    Keys({"type", "Berl"});
    const std::optional<XRect> list = List();
    ASSERT_TRUE(list);
    Screenshot("town-search-list.png");
    // The zone's town first, then the candidates best first: the second row is Berlin.
    Keys({"key", "Down", "Down", "Return"});
    EXPECT_TRUE(ListGone());
    Screenshot("town-search-picked.png");
    Keys({"key", "alt+a"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return ReadFile(Store()).find("tounid=2950159\n") != std::string::npos; }, 5s))
        << ReadFile(Store());
    EXPECT_NE(ReadFile(Store()).find("tounid2=524901\n"), std::string::npos);

    // Enter in the field takes the best candidate; the zone's town is a choice of its own.
    Keys({"key", "ctrl+a"});
    Keys({"type", "Berlinge"});
    ASSERT_TRUE(List());
    Keys({"key", "Escape"});
    EXPECT_TRUE(ListGone());
    Keys({"key", "Return"});
    Keys({"key", "alt+a"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return ReadFile(Store()).find("tounid=2950096\n") != std::string::npos; }, 5s))
        << ReadFile(Store());
    Keys({"key", "ctrl+a"});
    Keys({"type", "Mos"});
    ASSERT_TRUE(List());
    Keys({"key", "Down", "Return"});
    EXPECT_TRUE(ListGone());
    Keys({"key", "alt+o"});
    Ended();
    EXPECT_NE(ReadFile(Store()).find("tounid=1\n"), std::string::npos) << ReadFile(Store());
}

TEST_F(TownSearchDialog, AClickOnACandidatePicksIt) {
    WriteStore(Address());
    OpenAtSearch();
    Keys({"type", "berl"});
    const std::optional<XRect> list = List();
    ASSERT_TRUE(list);
    // Three rows: the zone's town, Berlin, Berlingerode. The last is clicked.
    const int x = list->X + list->Width / 3;
    const int y = list->Y + list->Height * 5 / 6;
    Keys({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(ListGone());
    Keys({"key", "alt+o"});
    Ended();
    EXPECT_NE(ReadFile(Store()).find("tounid=2950096\n"), std::string::npos) << ReadFile(Store());
}

// A service that is not there, that accepts and never answers, or a text that finds nothing:
// the line under the field says so, no list drops down, and the dialog never waits on it.
TEST_F(TownSearchDialog, NoServiceASilentOneOrNothingFoundLeaveTheDialogUsable) {
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string silentAddress = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const std::string gone = Address();
    service.reset(); // nothing listens there now
    // A service again, for a text that finds nothing.
    service = std::make_unique<FeedsService>(
        FEEDS_PROGRAM, std::vector<std::string>{"serve", "--listen", "127.0.0.1:0", "--api-base",
                                                fake.Base(), "--cache-dir", folder.File("cache")});
    ASSERT_TRUE(service->Started());

    struct Case {
        std::string Service;
        std::string Text;
        const char* Shot;
    } const cases[] = {
        {gone, "Berl", "town-search-no-service.png"},
        {silentAddress, "Berl", "town-search-silent.png"},
        {"", "%00", "town-search-nothing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shot);
        WriteStore(c.Service.empty() ? Address() : c.Service);
        const int asked = fake.GeocodingRequests();
        OpenAtSearch();
        Keys({"type", c.Text});
        // While a search waits, the id field still takes keys and Apply still writes.
        Keys({"key", "shift+Tab", "ctrl+a"});
        Keys({"type", "3772"});
        Keys({"key", "alt+a"});
        EXPECT_TRUE(XServer::WaitFor(
            [&] { return ReadFile(Store()).find("tounid=3772\n") != std::string::npos; }, 2s))
            << ReadFile(Store());
        EXPECT_TRUE(server->Popups().empty());
        // The search ends: the silent service sees the dialog give up and hang up; the live
        // one asks the geocoding.
        if (c.Service == silentAddress) {
            // Every ask (the ids' names, the search) hangs up once the dialog gives up on it.
            pollfd waiting{silent, POLLIN, 0};
            while (poll(&waiting, 1, 1500) == 1) {
                const int peer = accept(silent, nullptr, nullptr);
                ASSERT_GE(peer, 0);
                timeval limit{6, 0};
                setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                char bytes[4096];
                while (recv(peer, bytes, sizeof bytes, 0) > 0) {
                }
                close(peer);
            }
        } else if (c.Service.empty()) {
            EXPECT_TRUE(XServer::WaitFor([&] { return fake.GeocodingRequests() > asked; }, 5s));
        }
        EXPECT_TRUE(server->Popups().empty());
        Screenshot(c.Shot);
        Keys({"key", "Escape"});
        Ended();
    }
    close(silent);
}

} // namespace
} // namespace nimbora::test
