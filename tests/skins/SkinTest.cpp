// The default skin as drawn by the build, checked against the layout its defaults files give
// the plug-in, and the generator's answer to a broken icon theme.

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Owns one cairo surface. Cairo answers a PNG it can't read with an error surface, not null, so
// the destructor can release it either way, but Ok() has to hold before pixels are read. Copying
// is off because a second owner would release the same surface again.
struct Image {
    cairo_surface_t* Surface = nullptr;
    explicit Image(const std::string& path)
        : Surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(Surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    bool Ok() const { return cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(Surface); }
    int Height() const { return cairo_image_surface_get_height(Surface); }
    // The caller keeps x and y within the picture; nothing checks them here. Rows are found by the
    // stride, which counts bytes and may exceed the width, and only then is x counted in whole
    // pixels.
    std::uint32_t At(int x, int y) const { // premultiplied ARGB
        // Cairo wants pending drawing finished before the pixel memory is read directly.
        cairo_surface_flush(Surface);
        const unsigned char* row =
            cairo_image_surface_get_data(Surface) + y * cairo_image_surface_get_stride(Surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
    // Mean of red, green and blue as they show over black.
    int Light(int x, int y) const {
        // Premultiplied channels are already scaled by alpha, so they need no further blending
        // over black. For example 0xC8302820 gives (48 + 40 + 32) / 3 = 40.
        const std::uint32_t p = At(x, y);
        return static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
    }
    // Pixels with an alpha of 128 or less, such as faint edges, don't count as drawn.
    int OpaquePixels() const {
        int count = 0;
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                count += Alpha(x, y) > 128;
            }
        }
        return count;
    }
};

std::string Skin(const std::string& file) {
    return std::string(NIMBORA_SKIN_DIR) + "/" + file;
}

// A panel white text with a shadow reads on: rounded (clear corners), nearly opaque and dark
// inside, whatever the wallpaper behind it.
void ExpectPanel(const Image& panel) {
    EXPECT_EQ(panel.Alpha(0, 0), 0);
    EXPECT_EQ(panel.Alpha(panel.Width() - 1, panel.Height() - 1), 0);
    // On the 180 × 95 back panel these points are (90, 47) and (168, 83). The second lies close to
    // a corner, so the rounding must end before it.
    for (const auto& [x, y] : {std::pair{panel.Width() / 2, panel.Height() / 2},
                               std::pair{panel.Width() - 12, panel.Height() - 12}}) {
        EXPECT_GE(panel.Alpha(x, y), 200) << x << "," << y;
        EXPECT_LE(panel.Light(x, y), 90) << x << "," << y;
    }
}

TEST(DefaultSkin, PanelsAreRoundedAndDarkInside) {
    const Image back(Skin("back.png"));
    const Image hint(Skin("hint.png"));
    // An error surface has no pixel data, so the test stops here rather than read through a null
    // pointer.
    ASSERT_TRUE(back.Ok());
    ASSERT_TRUE(hint.Ok());
    EXPECT_EQ(back.Width(), 180);
    EXPECT_EQ(back.Height(), 95);
    ExpectPanel(back);
    ExpectPanel(hint);
}

TEST(DefaultSkin, TenIconsInTwoSizesAllDrawnAndAllDifferent) {
    for (const char* suffix : {"", "s"}) {
        const int size = *suffix ? 16 : 48;
        // Starts empty for each size, so icons are compared only with others of their own size.
        std::vector<std::vector<std::uint32_t>> seen;
        for (int n = 0; n <= 9; ++n) {
            const std::string file = std::to_string(n) + suffix + ".png";
            const Image icon(Skin(file));
            ASSERT_TRUE(icon.Ok()) << file;
            EXPECT_EQ(icon.Width(), size) << file;
            EXPECT_EQ(icon.Height(), size) << file;
            // The floor is 460 pixels for the large icons (2304 / 5) and 51 for the small ones
            // (256 / 5).
            EXPECT_GT(icon.OpaquePixels(), size * size / 5) << file << " is nearly empty";
            std::vector<std::uint32_t> pixels;
            for (int y = 0; y < icon.Height(); ++y) {
                for (int x = 0; x < icon.Width(); ++x) {
                    pixels.push_back(icon.At(x, y));
                }
            }
            // The index here is also the icon's number: icons are added in order from 0, and one
            // that fails to load ends the test.
            for (std::size_t other = 0; other < seen.size(); ++other) {
                EXPECT_NE(seen[other], pixels) << file << " looks like icon " << other;
            }
            seen.push_back(std::move(pixels));
        }
    }
}

// Every picture again with twice the pixels, for screens of two device pixels per unit: the
// same picture (each 2 × 2 block averages to the plain pixel), drawn finer, not enlarged.
TEST(DefaultSkin, EveryPictureHasASharpTwinOfTwiceItsSize) {
    std::vector<std::string> names{"back", "hint"};
    for (int n = 0; n <= 9; ++n) {
        names.push_back(std::to_string(n));
        names.push_back(std::to_string(n) + "s");
    }
    for (const std::string& name : names) {
        const Image plain(Skin(name + ".png"));
        const Image sharp(Skin(name + "@2x.png"));
        ASSERT_TRUE(plain.Ok() && sharp.Ok()) << name;
        // The sizes are asserted, not just expected, because the loop below reads the twin up to 2
        // * x + 1 and 2 * y + 1.
        ASSERT_EQ(sharp.Width(), 2 * plain.Width()) << name;
        ASSERT_EQ(sharp.Height(), 2 * plain.Height()) << name;
        long difference = 0;
        int detailed = 0;
        for (int y = 0; y < plain.Height(); ++y) {
            for (int x = 0; x < plain.Width(); ++x) {
                const std::uint32_t block[] = {sharp.At(2 * x, 2 * y), sharp.At(2 * x + 1, 2 * y),
                                               sharp.At(2 * x, 2 * y + 1),
                                               sharp.At(2 * x + 1, 2 * y + 1)};
                // Counts blocks whose four pixels are not all alike. Plain enlargement by doubling
                // pixels would leave this at 0.
                detailed += block[0] != block[1] || block[0] != block[2] || block[0] != block[3];
                // Channels are compared one by one. Four values 10, 20, 30 and 41 sum to 101 and
                // average to 25; against a plain value of 27 they add 2 to the difference.
                for (const int shift : {0, 8, 16, 24}) {
                    int sum = 0;
                    for (const std::uint32_t p : block) {
                        sum += static_cast<int>(p >> shift & 0xFF);
                    }
                    difference +=
                        std::abs(sum / 4 - static_cast<int>(plain.At(x, y) >> shift & 0xFF));
                }
            }
        }
        // Four channels per pixel, so 68400 samples for the 180 × 95 panel. The total is divided
        // by this, which makes the limit independent of picture size.
        const long samples = 4L * plain.Width() * plain.Height();
        EXPECT_LT(difference / samples, 10) << name << " is not the same picture";
        // More than 2 percent of the blocks must show detail: over 342 on the back panel, over 5
        // on a 16 × 16 icon.
        EXPECT_GT(detailed, plain.Width() * plain.Height() / 50) << name << " is only enlarged";
    }
}

// Reads four numbers "a,b,c,d" (or two) of a key of the defaults file's plug-in section.
std::vector<int> Numbers(GKeyFile* file, const char* key) {
    // A missing key or section gives null and so an empty list, which the callers catch by
    // checking the size.
    gchar* value = g_key_file_get_value(file, "Nimbora", key, nullptr);
    std::vector<int> numbers;
    if (value) {
        gchar** parts = g_strsplit(value, ",", -1);
        for (gchar** part = parts; *part; ++part) {
            numbers.push_back(std::atoi(*part));
        }
        g_strfreev(parts);
    }
    g_free(value);
    return numbers;
}

// The text rectangles and icon places of both builds' defaults lie on the panels.
TEST(DefaultSkin, TheDefaultsLayOutTextAndIconsOnThePanels) {
    const Image back(Skin("back.png"));
    const Image hint(Skin("hint.png"));
    for (const char* defaults : {NIMBORA_DEFAULTS_EN, NIMBORA_DEFAULTS_RU}) {
        GKeyFile* file = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_file(file, defaults, G_KEY_FILE_NONE, nullptr));
        // A failed ASSERT leaves only this lambda, before r is indexed, and the test goes on. The
        // numbers are left, top, right and bottom; right and bottom may equal the panel's size, as
        // they lie just past the last pixel.
        const auto inside = [&](const std::vector<int>& r, const Image& panel, const char* key) {
            ASSERT_EQ(r.size(), 4u) << defaults << " " << key;
            EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[0] < r[2] && r[1] < r[3] &&
                        r[2] <= panel.Width() && r[3] <= panel.Height())
                << defaults << " " << key;
        };
        for (const char* key : {"TextRect0", "TextRect1", "TextRect2"}) {
            inside(Numbers(file, key), back, key);
        }
        inside(Numbers(file, "HintRect"), hint, "HintRect");
        const std::vector<int> icon = Numbers(file, "PicXY");
        ASSERT_EQ(icon.size(), 2u);
        inside({icon[0], icon[1], icon[0] + 48, icon[1] + 48}, back, "PicXY");
        const std::vector<int> small = Numbers(file, "HintPicXY");
        const std::vector<int> step = Numbers(file, "HintPicDY");
        ASSERT_EQ(small.size(), 2u);
        ASSERT_EQ(step.size(), 1u);
        // Covers a column of four small icons, each one step below the last. With a top of 8 and a
        // step of 20 it ends at 8 + 60 + 16 = 84.
        inside({small[0], small[1], small[0] + 16, small[1] + 3 * step[0] + 16}, hint, "HintPicXY");
        g_key_file_free(file);
    }
}

TEST(SkinGenerator, ABrokenIconThemeFailsTheBuildNamingTheFile) {
    const nimbora::test::TempFolder temp(nimbora::test::TempFolder::Temp::Leave);
    const std::filesystem::path folder = temp.Path();
    std::filesystem::create_directories(folder / "theme");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // generator starts.
    std::ofstream(folder / "theme" / "weather-clear.svg") << "<svg this is not";
    // Two ways to be broken: a folder that was never created, and one whose icon is not
    // well-formed SVG. Both must fail and name the same icon path.
    for (const std::string& theme : {(folder / "missing").string(), (folder / "theme").string()}) {
        const nimbora::test::ProcessResult r =
            nimbora::test::RunProcess({SKIN_GENERATOR, {(folder / "out").string(), theme}, {}, {}});
        EXPECT_NE(r.Status, 0) << theme;
        EXPECT_NE(r.Err.find(theme + "/weather-clear.svg"), std::string::npos) << r.Err;
    }
}

} // namespace
