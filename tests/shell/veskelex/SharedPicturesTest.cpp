// Pictures shared between windows and refreshes: one decode per file while it stays the same,
// a new one when the file changes, and a window that draws on a picture never changes what
// the others show.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

class SharedPictures : public ShellTest {
protected:
    VeskelWND* Window(const std::string& back) {
        VeskelWND* window = CreateVeskelWND(10, 10, 7, 1, VWF_STANDARD, nullptr, 7, 0);
        EXPECT_NE(window, nullptr);
        window->AddRef();
        EXPECT_EQ(window->LoadPicture(back.c_str()), 0);
        return window;
    }
    Rgba Pixel(VeskelWND* window, int x, int y) {
        window->Redraw();
        return PixelAt(Backend().Image(window->GetHandle()), x, y);
    }
    std::uint64_t Decodes() { return System().Pictures().Decodes(); }
};

TEST_F(SharedPictures, WindowsShareOneDecodeAndTextDrawnOnAPictureStaysInItsWindow) {
    const std::string back = Folder().File("back.png");
    const std::string icon = Folder().File("icon.png");
    WriteSolidPng(back, 80, 40, 0, 0, 1);
    WriteSolidPng(icon, 20, 20, 1, 0, 0);
    const std::uint64_t before = Decodes();
    VeskelWND* first = Window(back);
    VeskelWND* second = Window(back);
    for (VeskelWND* w : {first, second}) {
        for (int refresh = 0; refresh < 3; ++refresh) { // an icon put in again at each refresh
            w->DeleteLayer(1);
            EXPECT_EQ(w->InsertPicture(1, 4, 4, icon.c_str(), kLayerBlend, kPictureFromFile), 1);
        }
    }
    EXPECT_EQ(Decodes() - before, 2u);

    // Text straight onto the background picture of the first window, white on blue.
    HFONT font = CreateFontA(-30, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    const RECT everywhere{0, 0, 80, 40};
    first->DrawLayerText(0, "\xDB\xDB\xDB\xDB\xDB\xDB", &everywhere, font, 0, 0xFFFFFF, 0, 0);
    DeleteObject(font);
    const RECT whole{0, 0, 80, 40};
    const auto white = [](Rgba p) { return p.R > 200 && p.G > 200 && p.B > 200; };
    first->Redraw();
    second->Redraw();
    EXPECT_GT(CountPixels(Backend().Image(first->GetHandle()), whole, white), 0);
    EXPECT_EQ(CountPixels(Backend().Image(second->GetHandle()), whole, white), 0);
    // A window made afterwards gets the picture as the file has it.
    VeskelWND* third = Window(back);
    third->Redraw();
    EXPECT_EQ(CountPixels(Backend().Image(third->GetHandle()), whole, white), 0);
    EXPECT_EQ(Decodes() - before, 2u);
}

TEST_F(SharedPictures, AChangedFileIsDecodedAgain) {
    const struct {
        const char* Name;
        std::function<void(const std::string& path, const std::string& scratch)> Change;
    } changes[] = {
        {"rewritten with another size",
         [](const std::string& path, const std::string&) { WriteSolidPng(path, 81, 40, 1, 1, 0); }},
        {"replaced by a file of the same size and time (another inode)",
         [](const std::string& path, const std::string& scratch) {
             struct stat old {};
             ASSERT_EQ(stat(path.c_str(), &old), 0);
             WriteSolidPng(scratch, 80, 40, 1, 1, 0);
             const struct timespec times[2] = {old.st_atim, old.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, scratch.c_str(), times, 0), 0);
             ASSERT_EQ(std::rename(scratch.c_str(), path.c_str()), 0);
         }},
        {"rewritten in place with the same size, a new time",
         [](const std::string& path, const std::string& scratch) {
             struct stat old {};
             ASSERT_EQ(stat(path.c_str(), &old), 0);
             WriteSolidPng(scratch, 80, 40, 1, 1, 0);
             std::filesystem::copy_file(scratch, path,
                                        std::filesystem::copy_options::overwrite_existing);
             struct timespec later[2] = {old.st_atim, old.st_mtim};
             later[1].tv_nsec = (later[1].tv_nsec + 1000) % 1000000000;
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
             struct stat now {};
             ASSERT_EQ(stat(path.c_str(), &now), 0);
             ASSERT_EQ(now.st_ino, old.st_ino);
             ASSERT_EQ(now.st_size, old.st_size); // a solid green and a solid yellow PNG
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        const std::string back = Folder().File("back.png");
        WriteSolidPng(back, 80, 40, 0, 1, 0); // green
        VeskelWND* before = Window(back);
        EXPECT_EQ(Pixel(before, 5, 5).R, 0);
        const std::uint64_t decoded = Decodes();
        change.Change(back, Folder().File("scratch.png"));
        VeskelWND* after = Window(back); // yellow now
        EXPECT_EQ(Decodes() - decoded, 1u);
        EXPECT_EQ(Pixel(after, 5, 5).R, 255);
        EXPECT_EQ(Pixel(before, 5, 5).R, 0); // the window made before keeps what it had
        DestroyWindow(before->GetHandle());
        DestroyWindow(after->GetHandle());
    }
}

} // namespace
} // namespace nimbora::test
