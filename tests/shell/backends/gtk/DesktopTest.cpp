#include "tests/shell/backends/gtk/DesktopTest.h"

#include <cairo.h>
#include <cstring>
#include <glib.h>

namespace nimbora::test {
namespace {

LRESULT VESKEL_STDCALL Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Message m{window, message, wParam, lParam};
    DesktopTest::Received().push_back(m);
    if (DesktopTest::OnMessage()) {
        DesktopTest::OnMessage()(m);
    }
    return 0;
}

} // namespace

std::vector<Message>& DesktopTest::Received() {
    static std::vector<Message> messages;
    return messages;
}

std::function<void(const Message&)>& DesktopTest::OnMessage() {
    static std::function<void(const Message&)> action;
    return action;
}

void DesktopTest::SetUp() {
    ASSERT_TRUE(Desktop().Running());
    std::string error;
    std::unique_ptr<GtkBackend> backend = GtkBackend::Open(error);
    ASSERT_TRUE(backend) << error;
    backend_ = backend.get();
    WindowSystem::WithoutStarting().Start(std::move(backend), ClockMode::Real);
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
    OnMessage() = nullptr;
    for (VeskelWND* w : windows_) {
        DestroyWindow(w->GetHandle());
    }
    windows_.clear();
    WindowSystem::WithoutStarting().Shutdown();
    Pump();
    // The next test starts with the pointer on the bare desktop.
    Xdotool({"mousemove", "5", "795"});
}

HWND DesktopTest::MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                             int transparent) {
    VeskelWND* w = CreateVeskelWND(x, y, 0, zOrder, flags, &Record, 0, transparent);
    if (!w) {
        ADD_FAILURE() << "no window";
        return nullptr;
    }
    w->AddRef();
    const bool exists = g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
    EXPECT_EQ(w->LoadPicture(path.c_str()) == 0, exists) << path;
    w->SetVisible(1);
    w->Redraw();
    windows_.push_back(w);
    return w->GetHandle();
}

unsigned long DesktopTest::MappedXid(HWND window) {
    unsigned long xid = 0;
    WaitFor([&] {
        xid = Backend().Xid(window);
        return xid != 0 && Desktop().Viewable(xid);
    });
    return xid;
}

void DesktopTest::Pump() {
    for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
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

int DesktopTest::Count(HWND window, UINT message) const {
    int count = 0;
    for (const Message& m : Received()) {
        count += m.window == window && m.message == message;
    }
    return count;
}

Screenshot::Screenshot(const std::string& path)
    : image_(cairo_image_surface_create_from_png(path.c_str())),
      ok_(cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS) {}

Screenshot::~Screenshot() {
    cairo_surface_destroy(image_);
}

ScreenPixel Screenshot::At(int x, int y) const {
    if (!ok_ || x < 0 || y < 0 || x >= cairo_image_surface_get_width(image_) ||
        y >= cairo_image_surface_get_height(image_)) {
        return {};
    }
    const unsigned char* data = cairo_image_surface_get_data(image_);
    std::uint32_t p = 0;
    std::memcpy(&p, data + y * cairo_image_surface_get_stride(image_) + x * 4, 4);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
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

void WriteEdgePicture(const std::string& path, int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 10, 10, width / 2 - 10, height - 20);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.6);
    cairo_rectangle(cr, width / 2, 10, width / 2 - 10, height - 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

} // namespace nimbora::test
