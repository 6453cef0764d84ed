#pragma once
// Tests on a real X desktop: one private X server with a window manager for the whole test
// binary (started by the binary's main), a window system with one of the X11 backends (the
// test's parameter: xcb or GTK) and the real clock for each test, and helpers to make
// windows, record their messages, pump the loop and read the screen.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "shell/backends/gtk/GtkBackend.h"
#include "shell/backends/xcb/XcbBackend.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/shell/backends/toolkit/BackendFixture.h"
#include "tests/support/Process.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <cairo.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;

// The X server of this binary.
XServer& Desktop();
// Folders with the recorder that stands in for the default web browser (see DesktopMain).
std::string OpenedUrlsFile();

// A screenshot read back from its PNG.
using Screenshot = PngPixels;

// The X window of skinned window `number` once it is shown (0 when the limit passed first).
unsigned long ShownWindow(XServer& desktop, int number,
                          std::chrono::milliseconds limit = std::chrono::seconds(15));

// The X11 backends every in-process desktop test runs on: the xcb one (veskel's choice) and
// the GTK one (the fallback).
enum class DesktopKind { Xcb, Gtk };
std::string KindName(const ::testing::TestParamInfo<DesktopKind>& info);
// The popups module from the build tree, for an xcb backend opened here.
base::Result<void*> OpenBuiltModule(const std::string& file, const char* entry);

class DesktopTest : public ::testing::TestWithParam<DesktopKind> {
public:
    // Messages of every window made by MakeWindow, in order.
    static std::vector<Message>& Received() { return RecordedWindows::Received(); }
    // What the window procedure does on each message, after recording it.
    static std::function<void(const Message&)>& OnMessage() { return RecordedWindows::OnMessage(); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Of the backend the test runs on.
    unsigned long XidOf(HWND window) const;
    bool Composited() const;
    std::string TooltipAt(HWND window, POINT point) const;
    TempFolder& Folder() { return folder_; }

    // A shown window with the picture at `path` as its background (none when it is missing).
    HWND MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                    int transparent = 0);
    // The window's X id once it is mapped (0 after the time limit).
    unsigned long MappedXid(HWND window);
    // Runs the loop's pending work.
    static void Pump() { PumpLoop(); }
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Runs xdotool with the arguments; the test fails when it does.
    static void Xdotool(const std::vector<std::string>& args);
    // Like Xdotool, but started in the background, so the loop keeps running (menus and
    // message boxes are modal).
    static void XdotoolLater(const std::vector<std::string>& args);
    // The xdotool runs XdotoolLater started and the test has not ended yet.
    static std::vector<std::unique_ptr<Process>>& Later();

    int Count(HWND window, UINT message) const { return RecordedWindows::Count(window, message); }
    bool Got(HWND window, UINT message) const { return Count(window, message) > 0; }
    // The screen's pixel, from a fresh screenshot.
    ScreenPixel ScreenAt(int x, int y);

private:
    GtkBackend* gtk_ = nullptr;
    XcbBackend* xcb_ = nullptr;
    TempFolder folder_;
    RecordedWindows windows_;
};

} // namespace nimbora::test
