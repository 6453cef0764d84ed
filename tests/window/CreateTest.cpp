// Making and ending a forecast window: its failures, its layers and hint window, its flags.

#include "host/SystemServices.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/window/FaultyWindowLibrary.h"
#include "tests/window/WindowTest.h"

#include <cstring>
#include <fstream>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

class CreateWindow : public WindowTest {
protected:
    void TearDown() override {
        InjectWindowFault(WindowFault::None);
        WindowTest::TearDown();
    }
};

TEST_F(CreateWindow, EachFailureHasItsMessageAndLeavesNoWindowBehind) {
    std::ofstream(temp.File("text.png")) << "not a picture";
    struct Case {
        const char* Name;
        WindowFault Fault;
        std::string BackPic;
        std::string Message;
    };
    const std::string missing = skin + "\\missing.png";
    const Case cases[] = {
        {"no window object", WindowFault::NoWindow, Options.BackPic,
         "Veskel window wasn't created"},
        {"old library", WindowFault::OldVersion, Options.BackPic,
         "old version of VeskelEx.dll! Please update Veskel"},
        {"missing background", WindowFault::None, missing,
         "Picture is not found!\rfile: " + missing},
        {"background not a PNG", WindowFault::None, temp.File("text.png"),
         "Picture is not found!\rfile: " + temp.File("text.png")},
        {"background a folder", WindowFault::None, skin, "Picture is not found!\rfile: " + skin},
    };
    UseExtendedHint(true); // a hint window would be made last; none must be
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        InjectWindowFault(c.Fault);
        std::strcpy(Options.BackPic, c.BackPic.c_str());
        try {
            Make(27612);
            ADD_FAILURE() << "created";
        } catch (const TWindowError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        EXPECT_TRUE(WindowSystem::StartedOrStandIn().SkinnedWindows().empty());
    }
}

TEST_F(CreateWindow, ANewWindowIsHiddenWithItsBackgroundAndItsHintWindowBelow) {
    UseExtendedHint(true);
    auto window = Make(27612, 100, 50);
    VeskelWND* main = window->MainWindow;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(window->PictureIndex, 0);
    EXPECT_EQ(window->IconLayer, 1);
    EXPECT_EQ(window->TextLayer, 2);
    EXPECT_EQ(window->TownID, 27612);
    EXPECT_EQ(window->DetailURL, "http://nimbora.example/towns/27612.htm?units=c,ms,mmhg");
    EXPECT_EQ(window->ModuleName, moduleEntry.ModuleName); // the shell's text, not a copy
    EXPECT_EQ(GetWindowLongPtrA(main->GetHandle(), GWL_USERDATA),
              reinterpret_cast<LONG_PTR>(window.get()));

    ASSERT_EQ(Layers(main).size(), 1u);
    EXPECT_EQ(LayerAt(main, 0)->Source, Options.BackPic);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(main->GetHandle(), &rect));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right - rect.left, kBackWidth);
    EXPECT_EQ(rect.bottom - rect.top, kBackHeight);

    // The hint window sits under the background, hidden, with its own background only.
    VeskelWND* hint = window->HintWindow;
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(GetWindowRect(hint->GetHandle(), &rect));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50 + kBackHeight);
    ASSERT_EQ(Layers(hint).size(), 1u);
    EXPECT_EQ(LayerAt(hint, 0)->Source, hintBack);
    for (VeskelWND* w : {main, hint}) {
        EXPECT_FALSE(backend->Window(w->GetHandle())->Visible);
    }

    // Destroy ends both.
    const HWND mainHandle = main->GetHandle();
    const HWND hintHandle = hint->GetHandle();
    window.reset();
    EXPECT_FALSE(IsWindow(mainHandle));
    EXPECT_FALSE(IsWindow(hintHandle));
    EXPECT_TRUE(WindowSystem::StartedOrStandIn().SkinnedWindows().empty());
}

TEST_F(CreateWindow, TheModulesHintChoiceDecidesTheHintWindow) {
    // A folder, or a name that is no file, is no hint background; a path written with "\"
    // is one, as it is for the pictures.
    std::string backslashed = hintBack;
    backslashed.replace(backslashed.rfind('/'), 1, "\\");
    struct Case {
        const char* Name;
        std::string Path;
        bool Exists;
    };
    const Case cases[] = {
        {"the picture", hintBack, true},
        {"written with a backslash", backslashed, true},
        {"a folder", skin, false},
        {"no such file", skin + "/no-hint.png", false},
        {"the store's default", "_c:\\", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HintPictureExists(c.Path.c_str()), c.Exists) << c.Name;
    }

    // The window follows the module's choice and leaves it as it found it.
    UseExtendedHint(true);
    module.HostInfo = hostInfo;
    Options.UseExtHint = false;
    const TWeatherVeskelWND plain(module, group, 0, 0, 1);
    EXPECT_EQ(plain.HintWindow, nullptr);
    EXPECT_FALSE(Options.UseExtHint);
    Options.UseExtHint = true;
    const TWeatherVeskelWND extended(module, group, 0, 0, 2);
    ASSERT_NE(extended.HintWindow, nullptr);
    EXPECT_EQ(LayerAt(extended.HintWindow, 0)->Source, hintBack);
    EXPECT_TRUE(Options.UseExtHint);
    EXPECT_EQ(WindowSystem::StartedOrStandIn().SkinnedWindows().size(), 3u);
}

TEST_F(CreateWindow, FlagsFollowTheLevelAndTheFixationMode) {
    struct Case {
        int ZOrder;
        int Fixation;
        std::uint32_t Flags;
    };
    const Case cases[] = {
        {1, 0, 9}, {0, 0, 11}, {2, 1, 9 | 0x10}, {1, 2, 9 | 0x20}, {0, 3, 11 | 0x40}, {1, 7, 9},
    };
    UseExtendedHint(true);
    Options.Transparent = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ZOrder << " " << c.Fixation);
        Options.ZOrder = c.ZOrder;
        Options.FixationMode = c.Fixation;
        const auto window = Make(5);
        for (VeskelWND* w : {window->MainWindow, window->HintWindow}) {
            const WindowView* view = backend->Window(w->GetHandle());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->Flags, c.Flags);
            EXPECT_EQ(view->ZOrder, c.ZOrder);
            EXPECT_EQ(view->Transparent, 60);
        }
    }
}

// The shell may end a window (and its object) before the window's owner frees it: the owner
// must then touch neither the ended objects (the address sanitizer sees that) nor any window
// that lives on.
TEST_F(CreateWindow, DestroyAfterTheShellEndedItsWindowsLeavesTheOthersAlone) {
    UseExtendedHint(true);
    auto ended = Make(5);
    const HWND endedMain = ended->MainWindow->GetHandle();
    const HWND endedHint = ended->HintWindow->GetHandle();
    auto other = Make(6, 300, 50);
    const HWND otherMain = other->MainWindow->GetHandle();
    const HWND otherHint = other->HintWindow->GetHandle();
    DestroyWindow(endedMain); // the shell ends both of the first window's windows
    DestroyWindow(endedHint);
    ASSERT_EQ(WindowSystem::StartedOrStandIn().SkinnedWindows().size(), 2u);

    ended.reset();
    EXPECT_FALSE(IsWindow(endedMain));
    EXPECT_TRUE(IsWindow(otherMain));
    EXPECT_TRUE(IsWindow(otherHint));
    EXPECT_EQ(GetWindowLongPtrA(otherMain, GWL_USERDATA), reinterpret_cast<LONG_PTR>(other.get()));
    EXPECT_EQ(WindowSystem::StartedOrStandIn().SkinnedWindows().size(), 2u);

    // All of them ended by the shell: nothing is left to touch.
    WindowSystem::StartedOrStandIn().EndWindows();
    other.reset();
    EXPECT_TRUE(WindowSystem::StartedOrStandIn().SkinnedWindows().empty());
}

} // namespace
} // namespace nimbora::test

namespace nimbora::test {
namespace {

// The commands that act on every window go to the module that owns the windows, once each.
TEST_F(CreateWindow, TheGroupCommandsReachTheModule) {
    auto window = Make(27612);
    const HWND handle = window->MainWindow->GetHandle();
    struct Case {
        const char* Name;
        UINT Message;
        WPARAM WParam;
        int RecordingGroup::*Counter;
    };
    const Case cases[] = {
        {"update all", WM_COMMAND, 1028, &RecordingGroup::UpdateAlls},
        {"detail all", WM_COMMAND, 1029, &RecordingGroup::OpenAlls},
        {"end of a move", WM_EXITSIZEMOVE, 0, &RecordingGroup::EndMoves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RecordingGroup before = group;
        EXPECT_EQ(window->WindowProc(handle, c.Message, c.WParam, 0), 0);
        EXPECT_EQ(group.*c.Counter, before.*c.Counter + 1);
        EXPECT_EQ(group.UpdateAlls + group.OpenAlls + group.EndMoves,
                  before.UpdateAlls + before.OpenAlls + before.EndMoves + 1);
    }
    EXPECT_EQ(Requests(), 0u); // "update all" is the module's: this window did not refresh
}

} // namespace
} // namespace nimbora::test
