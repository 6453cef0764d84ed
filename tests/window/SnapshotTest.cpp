// What a person sees: one refreshed forecast window as the offscreen display keeps it,
// written as a PNG and checked at a few pixels.

#include "settings/Options.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/shell/veskelex/ShellTest.h"
#include "tests/support/Succeeded.h"
#include "tests/window/WindowTest.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

class Snapshot : public WindowTest {};

// Where a copy of a snapshot stays after the test, one per build and language.
std::string KeptSnapshot(const std::string& name) {
    std::filesystem::create_directories(NIMBORA_SNAPSHOT_FOLDER);
    return std::string(NIMBORA_SNAPSHOT_FOLDER) + "/" + name + "-" + NIMBORA_TEST_LANGUAGE + ".png";
}

bool White(Rgba p) {
    return p.A == 255 && p.R > 200 && p.G > 200 && p.B > 200;
}

TEST_F(Snapshot, ARefreshedWindowLooksLikeAWeatherWidget) {
    Answer(27612, FeedAnswer::Ok(Feed("Moscow")));
    const auto window = Make(27612);
    window->MainWindow->SetVisible(1);
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());

    const HWND handle = window->MainWindow->GetHandle();
    const std::string png = temp.File("forecast-window.png");
    ASSERT_TRUE(Succeeded(backend->WritePng(handle, png)));
    // A copy that outlives the test, for a person to look at.
    const std::string kept = KeptSnapshot("forecast-window");
    std::filesystem::copy_file(png, kept, std::filesystem::copy_options::overwrite_existing);
    std::cout << "snapshot: " << kept << std::endl;

    SurfacePtr image(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), kBackWidth);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), kBackHeight);

    EXPECT_EQ(PixelAt(image.get(), 0, 0).A, 0); // the background's rounded corner
    const Rgba back = PixelAt(image.get(), 30, 80);
    EXPECT_EQ(back.R, kBackColor.R);
    EXPECT_EQ(back.B, kBackColor.B);
    // The day period's icon with its top-left corner at PicXY (8, 8).
    const Color sun = IconColor(IconOf(UsualPeriods()[2]));
    const Rgba centre = PixelAt(image.get(), 8 + 16, 8 + 16);
    EXPECT_EQ(centre.R, sun.R);
    EXPECT_EQ(centre.G, sun.G);
    EXPECT_EQ(centre.B, sun.B);
    // White text inside each block's rectangle, none left of the blocks below the icon.
    for (const TTextBlock* block :
         {&Options.TextBlock0, &Options.TextBlock1, &Options.TextBlock2}) {
        EXPECT_GT(CountPixels(image.get(), block->Rect, White), 15)
            << block->Rect.left << "," << block->Rect.top;
    }
    EXPECT_EQ(CountPixels(image.get(), {0, 44, 44, 90}, White), 0);
}

TEST_F(Snapshot, TheLoadErrorShowsAlthoughNothingRedrawsIt) {
    Answer(27612, FeedAnswer::Ok(Feed("Moscow")));
    const auto window = Make(27612);
    window->MainWindow->SetVisible(1);
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());
    const HWND handle = window->MainWindow->GetHandle();
    SurfacePtr before(cairo_surface_reference(backend->Image(handle)));
    ASSERT_TRUE(before);
    SurfacePtr shown = NewImage(kBackWidth, kBackHeight);
    {
        CairoPtr cr(cairo_create(shown.get()));
        cairo_set_source_surface(cr.get(), before.get(), 0, 0);
        cairo_paint(cr.get());
    }

    std::remove(CacheFile(27612).c_str());
    Answer(27612, FeedAnswer::Status(404, "gone"));
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());
    cairo_surface_t* after = backend->Image(handle);
    ASSERT_NE(after, nullptr);
    const std::string kept = KeptSnapshot("load-error");
    ASSERT_TRUE(Succeeded(backend->WritePng(handle, kept)));
    std::cout << "snapshot: " << kept << std::endl;

    // The message lies over the town's name in the first block; the other blocks stay.
    const RECT first = Options.TextBlock0.Rect;
    int changed = 0;
    for (int y = 0; y < kBackHeight; ++y) {
        for (int x = 0; x < kBackWidth; ++x) {
            const Rgba a = PixelAt(shown.get(), x, y);
            const Rgba b = PixelAt(after, x, y);
            if (a.R != b.R || a.G != b.G || a.B != b.B) {
                const bool inFirst =
                    x >= first.left && x < first.right && y >= first.top && y < first.bottom;
                const bool inIcon = x >= 8 && x < 40 && y >= 8 && y < 40; // the loading icon
                EXPECT_TRUE(inFirst || inIcon) << x << "," << y;
                changed += inFirst;
            }
        }
    }
    EXPECT_GT(changed, 30);
    const Color loading = IconColor(9);
    EXPECT_EQ(PixelAt(after, 24, 24).R, loading.R);
    EXPECT_EQ(PixelAt(after, 24, 24).B, loading.B);
}

} // namespace
} // namespace nimbora::test
