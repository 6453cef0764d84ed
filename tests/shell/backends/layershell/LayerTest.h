#pragma once
// Tests on a real Wayland desktop: one headless sway with a pointer device for the whole test
// binary (started by the binary's main; every test is skipped, saying why, when sway cannot
// start here), a window system with the layer-shell backend and the real clock for each
// test, and helpers to make windows, record their messages, pump the loop and read the
// screen.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "shell/backends/layershell/LayerShellBackend.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/shell/backends/toolkit/BackendFixture.h"
#include "tests/support/SwayServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualPointer.h"

#include <cairo.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;

// The desktop of this binary, its pointer, and why there is none (empty when there is).
SwayServer& Sway();
VirtualPointer& Pointer();
const std::string& WhySwayIsMissing();
// Maps the pointer's points onto the outputs there are now.
void MatchPointerToOutputs();

using Pixel = ScreenPixel;

// A screenshot of the whole layout; every pixel reads black when it could not be taken.
class Shot {
public:
    Shot(const SwayServer& sway, const std::string& path);
    ~Shot();
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool Ok() const { return png_ && png_->Ok(); }
    Pixel At(int x, int y) const { return png_ ? png_->At(x, y) : Pixel{}; }

private:
    std::unique_ptr<PngPixels> png_;
};

// The background of the desktop, #00a000.
inline bool IsBackground(Pixel p) {
    return Near(p, {0, 160, 0});
}

class LayerTest : public ::testing::Test {
public:
    static std::vector<Message>& Received() { return RecordedWindows::Received(); }
    static std::function<void(const Message&)>& OnMessage() { return RecordedWindows::OnMessage(); }

protected:
    void SetUp() override;
    void TearDown() override;

    LayerShellBackend& Backend() { return *backend_; }
    TempFolder& Folder() { return folder_; }

    // A shown window with the picture at `path` as its background.
    HWND MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                    int transparent = 0);
    // Waits until the window's surface is mapped where the window system has it.
    bool Mapped(HWND window);
    static void Pump() { PumpLoop(); }
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits until the screen's pixel at the point satisfies `test`.
    bool WaitForPixel(int x, int y, const std::function<bool(Pixel)>& test);
    Pixel ScreenAt(int x, int y);
    int Count(HWND window, UINT message) const { return RecordedWindows::Count(window, message); }
    bool Got(HWND window, UINT message) const { return Count(window, message) > 0; }
    static RECT RectOf(HWND window);

private:
    LayerShellBackend* backend_ = nullptr;
    TempFolder folder_;
    RecordedWindows windows_;
};

} // namespace nimbora::test
