// What a person sees: one refreshed forecast window as the offscreen display keeps it,
// written as a PNG and checked at a few pixels.

#include "plugin/Options.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/shell/ShellTest.h"
#include "tests/window/WindowTest.h"

#include <filesystem>
#include <iostream>

namespace nimbora::test {
namespace {

class Snapshot : public WindowTest {};

bool White(Rgba p) {
    return p.a == 255 && p.r > 200 && p.g > 200 && p.b > 200;
}

TEST_F(Snapshot, ARefreshedWindowLooksLikeAWeatherWidget) {
    Answer(27612, FeedAnswer::Ok(Feed("Moscow")));
    const auto window = Make(27612);
    window->MainWindow->SetVisible(1);
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());

    const HWND handle = window->MainWindow->GetHandle();
    const std::string png = temp.File("forecast-window.png");
    std::string error;
    ASSERT_TRUE(backend->writePng(handle, png, error)) << error;
    // A copy that outlives the test, for a person to look at.
    const std::string kept = std::filesystem::temp_directory_path() /
                             ("nimbora-forecast-window-" NIMBORA_TEST_LANGUAGE ".png");
    std::filesystem::copy_file(png, kept, std::filesystem::copy_options::overwrite_existing);
    std::cout << "snapshot: " << kept << std::endl;

    SurfacePtr image(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), kBackWidth);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), kBackHeight);

    EXPECT_EQ(PixelAt(image.get(), 0, 0).a, 0); // the background's rounded corner
    const Rgba back = PixelAt(image.get(), 30, 80);
    EXPECT_EQ(back.r, kBackColor.r);
    EXPECT_EQ(back.b, kBackColor.b);
    // The day period's icon with its top-left corner at PicXY (8, 8).
    const Color sun = IconColor(IconOf(UsualPeriods()[2]));
    const Rgba centre = PixelAt(image.get(), 8 + 16, 8 + 16);
    EXPECT_EQ(centre.r, sun.r);
    EXPECT_EQ(centre.g, sun.g);
    EXPECT_EQ(centre.b, sun.b);
    // White text inside each block's rectangle, none left of the blocks below the icon.
    for (const TTextBlock* block :
         {&Options.TextBlock0, &Options.TextBlock1, &Options.TextBlock2}) {
        EXPECT_GT(CountPixels(image.get(), block->Rect, White), 15)
            << block->Rect.left << "," << block->Rect.top;
    }
    EXPECT_EQ(CountPixels(image.get(), {0, 44, 44, 90}, White), 0);
}

} // namespace
} // namespace nimbora::test
