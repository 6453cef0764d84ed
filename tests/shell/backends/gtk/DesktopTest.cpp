/*
 * Gives each desktop test a freshly started window system and the means to act on it as a user
 * would. SetUp opens the backend the test's parameter names, keeps a typed pointer to it and
 * passes ownership to the window system; TearDown undoes this in a fixed order. Questions about
 * windows go to whichever pointer is set, while input goes through xdotool to the X server shared
 * by all tests. Waiting pumps the loop, without which the windows could not react to that input.
 */
#include "tests/shell/backends/gtk/DesktopTest.h"

#include <dlfcn.h>
#include <glib.h>

namespace nimbora::test {

using namespace nimbora::shell;
void DesktopTest::SetUp() {
    ASSERT_TRUE(Desktop().Running());
    WindowSystem& system = WindowSystem::WithoutStarting();
    const BackendLinks links{system.Input(), system};
    std::unique_ptr<nimbora::shell::Backend> backend;
    if (GetParam() == DesktopKind::Gtk) {
        base::Result<std::unique_ptr<GtkBackend>> gtk = GtkBackend::Open(links);
        ASSERT_TRUE(Succeeded(gtk));
        // Taken before the move below empties the result. It does not own the backend.
        gtk_ = gtk.Value().get();
        backend = std::move(gtk).Value();
    } else {
        base::Result<std::unique_ptr<XcbBackend>> xcb =
            XcbBackend::Open(links, &OpenBuiltModule, {});
        ASSERT_TRUE(Succeeded(xcb));
        xcb_ = xcb.Value().get();
        backend = std::move(xcb).Value();
    }
    system.Start(std::move(backend), ClockMode::Real);
    // The record and the handler are static and outlive a test, so what the last one left must go.
    Received().clear();
    OnMessage() = nullptr;
}

std::vector<std::unique_ptr<Process>>& DesktopTest::Later() {
    static std::vector<std::unique_ptr<Process>> started;
    return started;
}

void DesktopTest::TearDown() {
    // Waited for first, so that no late key or click lands in the next test.
    for (const auto& later : Later()) {
        later->Wait(std::chrono::seconds(10));
    }
    Later().clear();
    windows_.DestroyAll();
    // Cleared before Shutdown, so that they never outlast the backend they point to.
    gtk_ = nullptr;
    xcb_ = nullptr;
    WindowSystem::WithoutStarting().Shutdown();
    Pump();
    // The next test starts with the pointer on the bare desktop.
    Xdotool({"mousemove", "5", "795"});
}

HWND DesktopTest::MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                             int transparent) {
    return windows_.Make(x, y, zOrder, flags, path, transparent);
}

std::string KindName(const ::testing::TestParamInfo<DesktopKind>& info) {
    return info.param == DesktopKind::Xcb ? "Xcb" : "Gtk";
}

base::Result<void*> OpenBuiltModule(const std::string& file, const char* entry) {
    // RTLD_NOW makes an unresolved symbol fail here and not at the first call. The module stays
    // loaded, because the address returned lies inside it.
    void* module =
        dlopen((std::string(VESKEL_MODULE_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        return base::Fail(dlerror());
    }
    void* found = dlsym(module, entry);
    if (!found) {
        return base::Fail(file + " has no " + entry);
    }
    return found;
}

// SetUp sets at most one of the two pointers. With neither set the answer is 0, which MappedXid
// takes as not there yet.
unsigned long DesktopTest::XidOf(HWND window) const {
    return gtk_ ? gtk_->Xid(window) : xcb_ ? xcb_->Xid(window) : 0;
}

bool DesktopTest::Composited() const {
    return gtk_ ? gtk_->Composited() : xcb_ && xcb_->Composited();
}

std::string DesktopTest::TooltipAt(HWND window, POINT point) const {
    return gtk_ ? gtk_->TooltipAt(window, point) : xcb_ ? xcb_->TooltipAt(window, point) : "";
}

unsigned long DesktopTest::MappedXid(HWND window) {
    unsigned long xid = 0;
    WaitFor([&] {
        xid = XidOf(window);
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
    // Blocks until xdotool ends, and the events it caused are handled at the next Pump or WaitFor.
    const CommandResult result = Desktop().Run(argv);
    EXPECT_EQ(result.Status, 0) << "xdotool " << (args.empty() ? "" : args[0]);
}

// DISPLAY is passed explicitly so that the input goes to the private server. The process is kept
// in Later() for TearDown to wait on.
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
    // The last round may have found a window that was not yet viewable, so it is checked again and
    // such an id becomes 0.
    return window && desktop.Viewable(window) ? window : 0;
}

ScreenPixel DesktopTest::ScreenAt(int x, int y) {
    const std::string path = Folder().File("screen.png");
    std::string error;
    if (!Desktop().Screenshot(path, error)) {
        // ADD_FAILURE instead of an ASSERT, which cannot be used in a function that returns a
        // value. The caller gets a default pixel.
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
