// Windows the store holds no place for get one before the plug-in starts: which windows, what
// is kept, and what happens when the desktop tells nothing.

#include "shell/app/NewWindowPlacing.h"
#include "tests/shell/veskelex/ShellTest.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sstream>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

const TSettingItem kPlacingItems[] = {
    {"Caption", skSectionHeading, "Main", 0, 0, nullptr},
    {"t", skNumber, "Town", 0, 0, nullptr},
};
const TPluginInfo kPlacingInfo = {sizeof(TPluginInfo), "t", "d", "Sec", 2, kPlacingItems};

// A desktop of one monitor with a top panel of 32 px, or one that tells nothing.
class Desktop final : public Backend {
public:
    explicit Desktop(bool tells) : tells_(tells) {}
    const char* Name() const override { return "test"; }
    void WindowCreated(const WindowView&) override {}
    void WindowChanged(const WindowView&) override {}
    void WindowPainted(const WindowView&, cairo_surface_t*) override {}
    void WindowDestroyed(HWND) override {}
    void WindowHints(HWND, const std::vector<HintView>&) override {}
    UINT_PTR TrackMenu(const MenuView&) override { return 0; }
    int MessageBox(HWND, const std::string&, const std::string&, UINT) override { return 0; }
    bool OpenUrl(const std::string&) override { return false; }
    int PixelsPerInch() const override { return 96; }
    std::optional<DesktopArea> FreeArea() override {
        ++Asked;
        if (!tells_) {
            return std::nullopt;
        }
        return DesktopArea{{{0, 0, 1280, 800}}, {0, 32, 1280, 800}};
    }
    int Asked = 0;

private:
    bool tells_;
};

class NewWindowPlacing : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSolidPng(folder.File("back.png"), 100, 50, 0.2, 0.3, 0.4);
        WriteFile(defaults, "[Windows]\nKeys=t X Y;t2 X2 Y2;t3 X3 Y3\nPicture=Back\n[Sec]\n");
    }
    std::string Place(const std::string& section, bool tells = true, int* asked = nullptr) {
        WriteFile(store, "[Sec]\nBack=" + folder.File("back.png") + "\n" + section);
        Desktop desktop(tells);
        std::ostringstream err;
        PlaceNewWindowsInStore(defaults, &kPlacingInfo, store, desktop, err);
        EXPECT_EQ(err.str(), "");
        if (asked) {
            *asked = desktop.Asked;
        }
        const std::string text = ReadFile(store);
        return text.substr(text.find("\n", text.find("Back=")) + 1);
    }
    TempFolder folder;
    std::string defaults = folder.File("libp.defaults");
    std::string store = folder.File("libp.ini");
};

TEST_F(NewWindowPlacing, ShownWindowsWithoutAPlaceGetOneAndHeldPlacesStay) {
    struct Case {
        const char* What;
        std::string Stored;
        std::string Placed; // the section after "Back=", as the store then holds it
    } const cases[] = {
        {"two new towns below the panel, side by side; a hidden one gets nothing",
         "t=5\nt2=6\nt3=0\n", "t=5\nt2=6\nt3=0\nX=8\nY=40\nX2=116\nY2=40\n"},
        {"a held place is kept, the new window goes beside it", "t=5\nX=8\nY=40\nt2=6\n",
         "t=5\nX=8\nY=40\nt2=6\nX2=116\nY2=40\n"},
        {"a place held somewhere else entirely leaves the corner free", "t=5\nX=900\nY=600\nt2=6\n",
         "t=5\nX=900\nY=600\nt2=6\nX2=8\nY2=40\n"},
        {"an X without its Y is no place", "t=5\nX=300\n", "t=5\nX=8\nY=40\n"},
        {"a town id that is no number shows no window", "t=x\nt2=-3\n", "t=x\nt2=-3\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Place(c.Stored), c.Placed) << c.What;
    }
}

TEST_F(NewWindowPlacing, NothingIsWrittenWithoutAnAnswerOrANeed) {
    int asked = 0;
    // Every window has its place: the desktop is not even asked.
    EXPECT_EQ(Place("t=5\nX=1\nY=2\n", true, &asked), "t=5\nX=1\nY=2\n");
    EXPECT_EQ(asked, 0);
    // A desktop that tells nothing (offscreen): the store stays as it was.
    EXPECT_EQ(Place("t=5\n", false, &asked), "t=5\n");
    EXPECT_EQ(asked, 1);
    // A plug-in whose defaults file names no windows.
    WriteFile(defaults, "[Sec]\n");
    EXPECT_EQ(Place("t=5\n", true, &asked), "t=5\n");
    EXPECT_EQ(asked, 0);
}

} // namespace
} // namespace nimbora::test
