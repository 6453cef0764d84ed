// A HiDPI screen: the window library makes canvases and composed images with the screen's
// device pixels, so that text is drawn at its resolution, while the plug-in keeps working in
// its own units.

#include "host/VeskelEx.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <gtest/gtest.h>
#include <thread>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// A screen of two device pixels per unit that keeps the last painted image.
class ScaledScreen final : public Backend {
public:
    const char* Name() const override { return "scaled"; }
    void WindowCreated(const WindowView&) override {}
    void WindowChanged(const WindowView&) override {}
    void WindowPainted(const WindowView&, cairo_surface_t* image) override {
        Painted.reset(cairo_surface_reference(image));
    }
    void WindowDestroyed(HWND) override {}
    void WindowHints(HWND, const std::vector<HintView>&) override {}
    UINT_PTR TrackMenu(const MenuView&) override { return 0; }
    int MessageBox(HWND, const std::string&, const std::string&, UINT) override { return IDOK; }
    bool OpenUrl(const std::string&) override { return false; }
    int PixelsPerInch() const override { return 96; }
    int DeviceScale() const override { return 2; }

    SurfacePtr Painted;
};

class DeviceScale : public ::testing::Test {
protected:
    void SetUp() override {
        std::thread([] {}).join(); // the thread sanitizer's own thread, before the baseline
        auto screen = std::make_unique<ScaledScreen>();
        screen_ = screen.get();
        WindowSystem::WithoutStarting().Start(std::move(screen), ClockMode::Manual);
    }
    void TearDown() override { WindowSystem::WithoutStarting().Shutdown(); }

    ScaledScreen* screen_ = nullptr;
    TempFolder folder_;
};

TEST_F(DeviceScale, TextIsDrawnWithTheScreensPixelsAndSizesStayInUnits) {
    const std::string back = folder_.File("back.png");
    WriteSolidPng(back, 60, 20, 0, 0, 0.5);
    VeskelWND* window = CreateVeskelWND(10, 10, 1, 1, VWF_STANDARD, nullptr, 1, 0);
    ASSERT_NE(window, nullptr);
    window->AddRef();
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    const std::int32_t canvas = window->InsertCanvas(1, 0, 0, 60, 20, kLayerBlend, kCanvasClear);
    const RECT rect{0, 0, 60, 20};
    window->DrawLayerText(canvas, "Oslo 4", &rect, nullptr, 0, 0xFFFFFF, 0, 0);
    window->SetVisible(1);

    RECT size{};
    ASSERT_TRUE(window->GetLayerRect(canvas, &size));
    EXPECT_EQ(size.right, 60);
    EXPECT_EQ(size.bottom, 20);
    RECT onScreen{};
    ASSERT_TRUE(GetWindowRect(window->GetHandle(), &onScreen));
    EXPECT_EQ(onScreen.right - onScreen.left, 60);

    cairo_surface_t* image = screen_->Painted.get();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(image), 120);
    ASSERT_EQ(cairo_image_surface_get_height(image), 40);
    // Text enlarged from one unit's pixel would leave every pair of device columns alike;
    // drawn at the screen's resolution, many differ.
    int differing = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x + 1 < 120; x += 2) {
            const Rgba a = PixelAt(image, x, y);
            const Rgba b = PixelAt(image, x + 1, y);
            differing += a.R != b.R || a.G != b.G || a.B != b.B;
        }
    }
    EXPECT_GT(differing, 20);
    // The background picture is enlarged, and stays its colour.
    const Rgba corner = PixelAt(image, 119, 39);
    EXPECT_EQ(corner.B, 128);
    DestroyWindow(window->GetHandle());
}

// A picture whose every pixel differs from its right-hand neighbour: red and blue columns.
void WriteStripedPng(const std::string& path, int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    for (int x = 0; x < width; ++x) {
        cairo_set_source_rgb(cr, x % 2 ? 0 : 1, 0, x % 2 ? 1 : 0);
        cairo_rectangle(cr, x, 0, 1, height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(image, path.c_str());
    cairo_surface_destroy(image);
}

// Of every pair of device columns of the image's first row, how many differ.
int DifferingPairs(cairo_surface_t* image) {
    int differing = 0;
    for (int x = 0; x + 1 < cairo_image_surface_get_width(image); x += 2) {
        const Rgba a = PixelAt(image, x, 0);
        const Rgba b = PixelAt(image, x + 1, 0);
        differing += a.R != b.R || a.B != b.B;
    }
    return differing;
}

TEST_F(DeviceScale, APictureDrawnForTwiceThePixelsIsUsedWhereItFits) {
    struct Case {
        const char* What;
        int SharpWidth; // 0: no such file
        bool Sharp;
    } const cases[] = {
        {"a picture twice as large beside it", 60, true},
        {"none beside it", 0, false},
        {"one of another size beside it", 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder folder;
        const std::string plain = folder.File("icon.png");
        WriteSolidPng(plain, 30, 10, 1, 0, 0);
        if (c.SharpWidth > 0) {
            WriteStripedPng(folder.File("icon@2x.png"), c.SharpWidth, 20);
        }
        VeskelWND* window = CreateVeskelWND(0, 0, 1, 1, VWF_STANDARD, nullptr, 1, 0);
        ASSERT_NE(window, nullptr);
        window->AddRef();
        ASSERT_EQ(window->LoadPicture(plain.c_str()), 0);
        window->SetVisible(1);
        RECT onScreen{};
        ASSERT_TRUE(GetWindowRect(window->GetHandle(), &onScreen));
        EXPECT_EQ(onScreen.right - onScreen.left, 30);
        EXPECT_EQ(onScreen.bottom - onScreen.top, 10);
        cairo_surface_t* image = screen_->Painted.get();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(cairo_image_surface_get_width(image), 60);
        EXPECT_EQ(DifferingPairs(image), c.Sharp ? 30 : 0);
        DestroyWindow(window->GetHandle());
    }
}

} // namespace
} // namespace nimbora::test
