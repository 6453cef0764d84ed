// Each page as a browser draws it: served on loopback, shot by headless Chromium, kept in
// the build folder (screenshots/) for a person to look at, and checked for what must show:
// the page's own background in the browser's theme and, on pages with a chart, the chart's
// temperature line.

#include "tests/feeds/pages/Chromium.h"
#include "tests/feeds/pages/PageServer.h"
#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace nimbora::test {
namespace {

// One page to shoot and the picture expected of it. Width and Height are both the size asked of
// the browser and the size the PNG must have.
struct Shot {
    // Names the PNG and the test, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    const char* Path;
    int Width;
    int Height;
    bool Dark;
    bool Chart; // the temperature line must show
};

// Town 2 is known but has no data and town 3 is unknown to PageServer, so neither has a chart; the
// compact pages are not checked for one either.
const Shot kShots[] = {
    {"compact_en", "/en/e524901.htm", 520, 1150, false, false},
    {"town_en", "/en/towns/524901.htm", 960, 1640, false, true},
    {"days5_en", "/en/towns5/524901.htm", 960, 1220, false, true},
    {"days7_en", "/en/towns7/524901.htm", 960, 1420, false, true},
    {"mobile_en", "/en/mtowns/524901.htm", 390, 2000, false, true},
    {"compact_ru", "/ru/e524901.htm", 520, 1150, false, false},
    {"town_ru", "/ru/towns/524901.htm", 960, 1640, false, true},
    {"days5_ru", "/ru/towns5/524901.htm", 960, 1220, false, true},
    {"days7_ru", "/ru/towns7/524901.htm", 960, 1420, false, true},
    {"mobile_ru", "/ru/mtowns/524901.htm", 390, 2000, false, true},
    {"town_en_dark", "/en/towns/524901.htm", 960, 1640, true, true},
    {"town_en_imperial", "/en/towns/524901.htm?units=f,mph,inhg", 960, 1640, false, true},
    {"days7_ru_dark", "/ru/towns7/524901.htm", 960, 1420, true, true},
    {"nodata_en", "/en/towns/2.htm", 800, 500, false, false},
    {"unknown_ru", "/ru/towns5/3.htm", 800, 500, true, false},
};

struct Rgb {
    int R, G, B;
};

// The style sheet's background and temperature colours of each theme.
constexpr Rgb kLightBackground{0xee, 0xf2, 0xf7};
constexpr Rgb kDarkBackground{0x0f, 0x14, 0x1a};
constexpr Rgb kLightTemperature{0xe4, 0x57, 0x2e};
constexpr Rgb kDarkTemperature{0xff, 0x8a, 0x5b};

// Allows 6 steps per channel for small differences in drawing. The themes stay well apart: the red
// of their temperature colours is 228 and 255, so a line in the wrong theme's colour does not
// count.
bool Near(Rgb a, Rgb b) {
    return std::abs(a.R - b.R) <= 6 && std::abs(a.G - b.G) <= 6 && std::abs(a.B - b.B) <= 6;
}

struct Picture {
    int Width = 0;
    int Height = 0;
    Rgb Corner{};
    long Temperature = 0; // pixels of the theme's temperature colour
};

// A PNG that cannot be read leaves the sizes at 0, which fails the size checks of the test. Cairo
// returns a surface object even on failure, so it is destroyed on both paths.
Picture ReadPicture(const std::string& png, Rgb temperature) {
    Picture p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.Width = cairo_image_surface_get_width(s);
        p.Height = cairo_image_surface_get_height(s);
        // Rows are stepped by the stride, as cairo may pad a row beyond its width times four
        // bytes.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const auto at = [&](int x, int y) {
            const auto* px = data + y * stride + x * 4; // BGRA in memory on little endian
            return Rgb{px[2], px[1], px[0]};
        };
        // A point close to the lower left corner, where the page's plain background is expected.
        p.Corner = at(2, p.Height - 3);
        for (int y = 0; y < p.Height; ++y) {
            for (int x = 0; x < p.Width; ++x) {
                p.Temperature += Near(at(x, y), temperature) ? 1 : 0;
            }
        }
    }
    cairo_surface_destroy(s);
    return p;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shot.
// Without it a failure would print the bytes of the struct.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.Name;
}

class PageScreenshot : public ::testing::TestWithParam<Shot> {};

TEST_P(PageScreenshot, ShowsThePageInTheBrowsersTheme) {
    if (ChromiumProgram().empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    const Shot& shot = GetParam();
    // Lives until the test ends, so it still answers while the browser loads the page. Each shot
    // has its own server and port.
    PageServer server;
    TempFolder temp;
    ::mkdir(SCREENSHOT_DIR, 0755);
    ScreenshotRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(server.Port()) + shot.Path;
    request.Png = std::string(SCREENSHOT_DIR) + "/" + shot.Name + ".png";
    // Every shot starts from a fresh profile, so no browser state carries over from another.
    request.ProfileDir = temp.File("profile");
    ::mkdir(request.ProfileDir.c_str(), 0700);
    request.Width = shot.Width;
    request.Height = shot.Height;
    request.Dark = shot.Dark;
    ::unlink(request.Png.c_str());

    const ScreenshotResult result = TakeScreenshot(request);
    ASSERT_TRUE(result.Written) << result.Output;
    std::cout << shot.Name << ": " << result.Seconds << " s, " << request.Png << "\n";

    // The PNG of an earlier run was removed before the shot, so this reads the picture just taken.
    // The colour sought is that of the theme the browser was asked for.
    const Picture picture =
        ReadPicture(request.Png, shot.Dark ? kDarkTemperature : kLightTemperature);
    EXPECT_EQ(picture.Width, shot.Width);
    EXPECT_EQ(picture.Height, shot.Height);
    const Rgb background = shot.Dark ? kDarkBackground : kLightBackground;
    EXPECT_TRUE(Near(picture.Corner, background))
        << picture.Corner.R << "," << picture.Corner.G << "," << picture.Corner.B;
    if (shot.Chart) {
        // Counted over the whole picture. Edge pixels that blend the line with its background can
        // fall outside Near, so the limit is a modest one.
        EXPECT_GT(picture.Temperature, 300) << "no temperature line drawn";
    }
}

// The name becomes the end of the test's full name, as in
// Pages/PageScreenshot.ShowsThePageInTheBrowsersTheme/town_en, which a test filter can pick.
INSTANTIATE_TEST_SUITE_P(Pages, PageScreenshot, ::testing::ValuesIn(kShots),
                         [](const auto& one) { return std::string(one.param.Name); });

} // namespace
} // namespace nimbora::test
