// What only the xcb backend does, on the private desktop: without the toolkit's module its
// popups are refused with a message while the windows go on, and it reads the desktop's work
// area.

#include "tests/shell/backends/gtk/DesktopTest.h"

#include <gtest/gtest.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// Stands in for the module loader given to XcbBackend::Open and fails each request. The file asked
// for goes into the error, so the popup test can find its name in what is printed.
base::Result<void*> NoModule(const std::string& file, const char*) {
    return base::Fail(file + " is not installed");
}

class XcbAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Desktop().Running());
        WindowSystem& system = WindowSystem::WithoutStarting();
        base::Result<std::unique_ptr<XcbBackend>> backend =
            XcbBackend::Open(BackendLinks{system.Input(), system}, &NoModule, {});
        ASSERT_TRUE(Succeeded(backend));
        // The raw pointer is taken before the move below hands the backend to the window system;
        // it is good only until Shutdown in TearDown.
        backend_ = backend.Value().get();
        system.Start(std::move(backend).Value(), ClockMode::Real);
    }
    void TearDown() override {
        // Windows go first, while the window system they belong to still runs; the loop is pumped
        // last for whatever the shutdown left queued.
        windows_.DestroyAll();
        WindowSystem::WithoutStarting().Shutdown();
        PumpLoop();
    }
    static bool WaitFor(const std::function<bool()>& condition) {
        return XServer::WaitFor(condition, std::chrono::seconds(10), &PumpLoop);
    }

    XcbBackend* backend_ = nullptr;
    RecordedWindows windows_;
    TempFolder folder_;
};

TEST_F(XcbAlone, WithoutTheToolkitPopupsAreRefusedAndTheWindowsGoOn) {
    const std::string picture = folder_.File("edge.png");
    WriteEdgePicture(picture);
    const HWND window = windows_.Make(300, 300, 1, VWF_STANDARD, picture);
    // An Xid of 0 means no X window yet, so it is tested before the server is asked about it.
    ASSERT_TRUE(WaitFor(
        [&] { return backend_->Xid(window) != 0 && Desktop().Viewable(backend_->Xid(window)); }));
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 7, "Refresh");
    ::testing::internal::CaptureStderr();
    // With TPM_RETURNCMD the result is the chosen item's id, here 7, so 0 means nothing was
    // chosen. MessageBoxA likewise gives 0 on failure, where OK would give 1.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 310, 310, 0, window, nullptr), 0);
    EXPECT_EQ(MessageBoxA(window, "Oops", "Nimbora", MB_OK), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    DestroyMenu(menu);
    EXPECT_NE(said.find("popups-gtk.so is not installed"), std::string::npos) << said;
    EXPECT_NE(said.find("the menu is not shown"), std::string::npos) << said;
    EXPECT_FALSE(backend_->PopupsLoaded());
    EXPECT_TRUE(Desktop().Popups().empty());

    // The window still follows its changes.
    WindowSystem::WithoutStarting().Skin(window)->SetPosition(400, 320);
    // The position is read from the X server, not from the window system's own record, and polled
    // because the move arrives asynchronously.
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<XRect> place = Desktop().Geometry(backend_->Xid(window));
        return place && place->X == 400 && place->Y == 320;
    }));
}

TEST_F(XcbAlone, TheWorkAreaIsTheWindowManagers) {
    // Openbox without panels: the whole screen.
    const std::optional<RECT> area = backend_->WorkArea();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->left, 0);
    EXPECT_EQ(area->top, 0);
    EXPECT_EQ(area->right, 1280);
    EXPECT_EQ(area->bottom, 800);
}

} // namespace
} // namespace nimbora::test
