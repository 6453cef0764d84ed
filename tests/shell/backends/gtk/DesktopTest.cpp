#include "tests/shell/backends/gtk/DesktopTest.h"

#include <glib.h>

namespace nimbora::test {
void DesktopTest::SetUp() {
    ASSERT_TRUE(Desktop().Running());
    std::string error;
    WindowSystem& system = WindowSystem::WithoutStarting();
    std::unique_ptr<GtkBackend> backend =
        GtkBackend::Open(BackendLinks{system.Input(), system}, error);
    ASSERT_TRUE(backend) << error;
    backend_ = backend.get();
    system.Start(std::move(backend), ClockMode::Real);
    Received().clear();
    OnMessage() = nullptr;
}

std::vector<std::unique_ptr<Process>>& DesktopTest::Later() {
    static std::vector<std::unique_ptr<Process>> started;
    return started;
}

void DesktopTest::TearDown() {
    for (const auto& later : Later()) {
        later->Wait(std::chrono::seconds(10));
    }
    Later().clear();
    windows_.DestroyAll();
    WindowSystem::WithoutStarting().Shutdown();
    Pump();
    // The next test starts with the pointer on the bare desktop.
    Xdotool({"mousemove", "5", "795"});
}

HWND DesktopTest::MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                             int transparent) {
    return windows_.Make(x, y, zOrder, flags, path, transparent);
}

unsigned long DesktopTest::MappedXid(HWND window) {
    unsigned long xid = 0;
    WaitFor([&] {
        xid = Backend().Xid(window);
        return xid != 0 && Desktop().Viewable(xid);
    });
    return xid;
}

bool DesktopTest::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return XServer::WaitFor(condition, limit, &DesktopTest::Pump);
}

void DesktopTest::Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult result = Desktop().Run(argv);
    EXPECT_EQ(result.status, 0) << "xdotool " << (args.empty() ? "" : args[0]);
}

void DesktopTest::XdotoolLater(const std::vector<std::string>& args) {
    // Started, not waited for: the test's loop runs meanwhile. Ended with the test at the
    // latest.
    Later().push_back(std::make_unique<Process>(
        ProcessLaunch{"xdotool", args, {"DISPLAY=" + Desktop().DisplayName()}, {}, true}));
}

unsigned long ShownWindow(XServer& desktop, int number, std::chrono::milliseconds limit) {
    unsigned long window = 0;
    XServer::WaitFor(
        [&] {
            window = desktop.FindByTitle(GtkBackend::Title(number));
            return window && desktop.Viewable(window);
        },
        limit);
    return window && desktop.Viewable(window) ? window : 0;
}

ScreenPixel DesktopTest::ScreenAt(int x, int y) {
    const std::string path = Folder().File("screen.png");
    std::string error;
    if (!Desktop().Screenshot(path, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const Screenshot shot(path);
    if (!shot.Ok()) {
        ADD_FAILURE() << "cannot read " << path;
    }
    return shot.At(x, y);
}

} // namespace nimbora::test
