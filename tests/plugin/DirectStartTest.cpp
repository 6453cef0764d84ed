// The plug-in file loaded by a small host in this process, for what a script cannot reach:
// host records of every size, window messages with any parameters, module names of any
// length, a second start after a stop, and a stop while downloads hang at the server.

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/veskelex/Clock.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/plugin/PluginRun.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

using std::chrono::seconds;

struct HostMessage {
    UINT Message;
    std::string Record; // the settings record, all of its bytes
};

class DirectStart : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = dlopen(kEnglish.Plugin, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        init_ = reinterpret_cast<TInitGlobalModule>(dlsym(library_, "InitGlobalModule"));
        done_ = reinterpret_cast<TDoneModule>(dlsym(library_, "DoneModule"));
        ASSERT_TRUE(init_ && done_);
        // A thread sanitizer starts a thread of its own with the first thread of the process;
        // one started and ended here puts it before the baseline of the worker count.
        std::thread([] {}).join();
        server.WarmUp();
        auto backend = std::make_unique<OffscreenBackend>();
        backend_ = backend.get();
        WindowSystem& ws = WindowSystem::StartedOrStandIn();
        ws.Start(std::move(backend), ClockMode::Manual);
        ws.ShellClock().SetUtcMilliseconds(UtcFromCivil(2024, 1, 15, 8, 0, 30));
        host_ = ws.CreateWindow(&DirectStart::HostProc, nullptr, RECT{});
        SetWindowLongPtrA(host_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
        storePath_ = temp.File("store.ini");
        store_ = StarterOpenStore(storePath_.c_str());
        skin_ = DrawSkin(temp.Path(), false);
        hintSkin_ = DrawSkin(temp.File("hint"), true);
        std::strcpy(moduleName_, "libnimbora-en");
        entry_.ModuleName = moduleName_;
        server.Serve(FeedAnswer::Ok(ReadFile(kEnglish.Feed)));
    }

    void TearDown() override {
        if (done_ == nullptr) {
            return;
        }
        done_(); // also after a start that did nothing, or a second stop
        WindowSystem& ws = WindowSystem::StartedOrStandIn();
        ws.Drain();
        EXPECT_TRUE(ws.SkinnedWindows().empty()) << "the stop left windows";
        DestroyWindow(host_);
        ws.Shutdown();
        StarterCloseStore(store_);
        // Nothing of the plug-in is left that would need its code.
        EXPECT_EQ(dlclose(library_), 0);
    }

    static LRESULT VESKEL_STDCALL HostProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
        auto* self = reinterpret_cast<DirectStart*>(GetWindowLongPtrA(window, GWL_USERDATA));
        if (self != nullptr) {
            std::string record;
            if (message == HostMsgOpenSettings && lParam != 0) {
                record.assign(reinterpret_cast<const char*>(lParam), kOpenSettingsRecordSize);
            }
            self->hostMessages.push_back({message, record});
        }
        return 0;
    }

    void Store(const std::array<int, 5>& towns, bool withHint = false) {
        StoreLines lines = {{"ProxyAdress", server.Address()}, {"ProxyPassword", "secret"}};
        for (const auto& line : SkinLines(withHint ? hintSkin_ : skin_)) {
            lines.push_back(line);
        }
        for (const auto& line : TownLines(towns)) {
            lines.push_back(line);
        }
        WriteStore(storePath_, lines);
    }

    THostInfo Record() {
        THostInfo info{};
        info.Size = static_cast<std::int32_t>(sizeof(THostInfo));
        info.ModuleEntry = &entry_;
        info.ConfigStore = store_;
        info.HostWindow = host_;
        info.HostContext = 1;
        return info;
    }

    void Start() {
        THostInfo info = Record();
        init_(&info);
        WindowSystem::StartedOrStandIn().Drain();
    }

    // The forecast windows (without a hint skin: one per slot).
    std::vector<HWND> Windows() const { return WindowSystem::StartedOrStandIn().SkinnedWindows(); }
    // The towns asked for, in ascending order: refreshes run on threads, in any order.
    std::vector<int> Requested() const {
        std::vector<int> towns = RequestedTowns(server.Requests());
        std::sort(towns.begin(), towns.end());
        return towns;
    }

    TempFolder temp;
    FeedServer server;
    std::vector<HostMessage> hostMessages;
    OffscreenBackend* backend_ = nullptr;
    std::string storePath_;
    TInitGlobalModule init_ = nullptr;
    TDoneModule done_ = nullptr;
    char moduleName_[1200] = {};

private:
    void* library_ = nullptr;
    HWND host_ = nullptr;
    TConfigStore store_ = 0;
    TModuleEntry entry_{};
    Skin skin_;
    Skin hintSkin_;
};

TEST_F(DirectStart, TheHostRecordsSizeDecidesWhetherTheModuleStarts) {
    constexpr auto kSize = static_cast<std::int32_t>(sizeof(THostInfo));
    struct Case {
        const char* Name;
        std::int32_t Size;
        bool Starts;
    };
    const Case cases[] = {
        {"one byte short", kSize - 1, false},
        {"zero", 0, false},
        {"negative", -1, false},
        {"most negative", INT32_MIN, false},
        {"exact", kSize, true},
        {"larger than the record", 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Store({27612, 0, 0, 0, 0});
        server.ClearRequests();
        WindowSystem& ws = WindowSystem::StartedOrStandIn();
        ws.ShellClock().SetUtcMilliseconds(UtcFromCivil(2024, 1, 15, 8, 0, 30));
        // Exactly the record's bytes: reading past them is caught by the sanitizer build.
        auto bytes = std::make_unique<unsigned char[]>(sizeof(THostInfo));
        THostInfo info = Record();
        info.Size = c.Size;
        std::memcpy(bytes.get(), &info, sizeof info);
        init_(reinterpret_cast<THostInfo*>(bytes.get()));
        bytes.reset(); // the module keeps its own copy
        ASSERT_TRUE(ws.WaitIdle(30000));

        EXPECT_EQ(Windows().size(), c.Starts ? 5u : 0u);
        // Reading the settings scrambles a clear proxy password in the store.
        EXPECT_EQ(StoredValue(storePath_, "ProxyPassword") == "secret", !c.Starts);
        ws.Advance(59000); // 08:01: a refresh when the timer runs
        ASSERT_TRUE(ws.WaitIdle(30000));
        const std::vector<int> refreshed = {27612, 27612};
        EXPECT_EQ(Requested(), c.Starts ? refreshed : std::vector<int>());
        done_();
        ws.Drain();
        EXPECT_TRUE(Windows().empty());
    }
}

TEST_F(DirectStart, WindowMessagesAnswerZeroAndCommandsGoByTheLowSixteenBits) {
    Store({27612, 1234, 0, 0, 0});
    Start();
    ASSERT_EQ(Windows().size(), 5u);
    ASSERT_TRUE(WindowSystem::StartedOrStandIn().WaitIdle(30000)); // the first refreshes
    const HWND window = Windows()[0];
    struct Case {
        WPARAM WParam;
        std::vector<int> Refreshed;
        std::size_t Opened;
    };
    const Case cases[] = {
        {1024, {}, 0},
        {1030, {}, 0},
        {0, {}, 0},
        {0xFFFF, {}, 0},
        {(WPARAM{1} << 16) | 1026, {27612}, 0},
        {(WPARAM{0xFFFF} << 16) | 1027, {}, 1},
        {(WPARAM{5} << 32) | 1028, {1234, 27612}, 0},
        {(WPARAM{1} << 16) | 1024, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WParam);
        server.ClearRequests();
        hostMessages.clear();
        const std::size_t opened = backend_->OpenedUrls().size();
        EXPECT_EQ(SendMessageA(window, WM_COMMAND, c.WParam, 0x7FFF0000), 0);
        ASSERT_TRUE(WindowSystem::StartedOrStandIn().WaitIdle(30000));
        EXPECT_EQ(Requested(), c.Refreshed);
        EXPECT_EQ(backend_->OpenedUrls().size() - opened, c.Opened);
        EXPECT_TRUE(hostMessages.empty());
    }
    // Every other message, with any parameters, is answered 0.
    const UINT messages[] = {WM_MOUSEMOVE,   WM_MOUSEHOVER, WM_MOUSELEAVE, WM_EXITSIZEMOVE,
                             WM_RBUTTONDOWN, WM_TIMER,      WM_USER + 7,   0x7FFF};
    for (const UINT message : messages) {
        for (const WPARAM wParam : {WPARAM{0}, ~WPARAM{0}}) {
            EXPECT_EQ(SendMessageA(window, message, wParam, -1), 0) << message;
        }
    }
    WindowSystem::StartedOrStandIn().Drain();
    EXPECT_EQ(Windows().size(), 5u);
}

TEST_F(DirectStart, TheSettingsRecordCarriesAtMost260BytesOfTheModuleName) {
    Store({27612, 0, 0, 0, 0});
    Start();
    const HWND window = Windows()[0];
    for (const std::size_t length : {13u, 259u, 260u, 261u, 1000u}) {
        SCOPED_TRACE(length);
        std::string name(length, 'n');
        name.back() = 'z';
        std::strcpy(moduleName_, name.c_str()); // the shell's name, read when the item is chosen
        hostMessages.clear();
        EXPECT_EQ(SendMessageA(window, WM_COMMAND, 1025, 0), 0);
        ASSERT_EQ(hostMessages.size(), 1u);
        EXPECT_EQ(hostMessages[0].Message, HostMsgOpenSettings);
        // "/", the name cut at 260 bytes, and the zeros that fill the record.
        std::string expected = "/" + name.substr(0, 260);
        expected.resize(kOpenSettingsRecordSize, '\0');
        EXPECT_EQ(hostMessages[0].Record, expected);
    }
}

TEST_F(DirectStart, ASecondStartReadsTheSettingsAfreshAndBeginsClean) {
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    Store({27612, 0, 0, 0, 0}, true);
    const std::size_t warm = server.RequestCount(); // the fixture's warm-up counts too
    Start();
    ASSERT_EQ(Windows().size(), 10u) << "five forecast windows with their hints";
    ASSERT_TRUE(server.WaitForRequests(warm + 1, seconds(30)));
    // The cursor comes onto the window and the module waits for the hover; the stop comes
    // first.
    ws.Input().MoveTo(Windows()[0], POINT{5, 5});
    ws.Drain();
    done_();
    ws.Drain();
    ASSERT_TRUE(Windows().empty());

    server.ClearRequests();
    const std::size_t before = server.RequestCount(); // counts every request ever made
    Store({0, 5, 0, 9, 0}, true);
    Start();
    const std::vector<HWND> windows = Windows();
    ASSERT_EQ(windows.size(), 10u);
    for (int slot = 1; slot <= 5; ++slot) {
        const ShellWindow* w = ws.Find(windows[static_cast<std::size_t>(2 * (slot - 1))]);
        EXPECT_EQ(w->Visible, slot == 2 || slot == 4) << "slot " << slot;
    }
    // Downloads are allowed again after the stop.
    ASSERT_TRUE(server.WaitForRequests(before + 2, seconds(30)));
    std::vector<int> asked = Requested();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{5, 9}));
    // The hover tracking of the first run is gone: the hint of slot 2 shows.
    ws.Input().MoveTo(windows[2], POINT{5, 5});
    ws.Drain();
    ws.Advance(kHoverTimeMilliseconds);
    ws.Drain();
    EXPECT_TRUE(ws.Find(windows[3])->Visible);
    // Slot 4 is the last town: several towns, and the menu says so.
    ws.Input().RightClick(windows[2], POINT{5, 5});
    ws.Drain();
    ASSERT_FALSE(backend_->Menus().empty());
    EXPECT_EQ(backend_->Menus().back().Menu.Items.size(), 6u);
}

TEST_F(DirectStart, StoppingCancelsDownloadsStalledAtTheServer) {
    server.Serve(FeedAnswer::Raw("", FeedAnswer::End::Stall));
    Store({27612, 7, 9, 0, 0}, true);
    const std::size_t warm = server.RequestCount();
    Start();
    ASSERT_TRUE(server.WaitForRequests(warm + 3, seconds(30)));
    const auto stop = std::chrono::steady_clock::now();
    done_();
    // A download without a byte from the server gives up only after half a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - stop, seconds(10));
    WindowSystem::StartedOrStandIn().Drain();
    EXPECT_TRUE(Windows().empty());
}

} // namespace
} // namespace nimbora::test
