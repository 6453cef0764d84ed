// Choosing the layer shell before any toolkit starts: a compositor without the protocol and
// one that takes the connection but never answers are refused with a reason, in bounded
// time, so that X11 can still be tried. The compositor here is a bare one of our own that
// offers shared memory and nothing else.

#include "shell/backends/layershell/WaylandProbe.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <wayland-server.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// A Wayland display with no globals but wl_shm, on a socket in a folder of its own; it
// answers only while `answering`.
class BareCompositor {
public:
    explicit BareCompositor(const std::string& folder, bool answering) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
        display_ = wl_display_create();
        wl_display_init_shm(display_);
        ok_ = wl_display_add_socket(display_, "bare-0") == 0;
        if (answering) {
            loop_ = std::thread([this] {
                wl_event_loop* events = wl_display_get_event_loop(display_);
                while (!stop_) {
                    wl_event_loop_dispatch(events, 10);
                    wl_display_flush_clients(display_);
                }
            });
        }
    }
    ~BareCompositor() {
        stop_ = true;
        if (loop_.joinable()) {
            loop_.join();
        }
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
    }
    bool Ok() const { return ok_; }

private:
    wl_display* display_ = nullptr;
    std::thread loop_;
    std::atomic<bool> stop_ = false;
    bool ok_ = false;
};

TEST(WaylandProbe, TheLayerShellIsChosenOnlyWhereTheCompositorOffersIt) {
    TempFolder folder;
    {
        ScopedEnv unset("WAYLAND_DISPLAY", std::nullopt);
        const base::Result<void, WaylandOffer> none = ProbeWayland();
        ASSERT_FALSE(none);
        EXPECT_EQ(none.Kind(), WaylandOffer::NoDisplay);
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path());
    ScopedEnv display("WAYLAND_DISPLAY", "bare-0");
    const base::Result<void, WaylandOffer> unheard = ProbeWayland();
    ASSERT_FALSE(unheard) << "nobody listens";
    EXPECT_EQ(unheard.Kind(), WaylandOffer::Refused);
    EXPECT_EQ(unheard.Error(), "cannot connect to the Wayland display bare-0");
    {
        BareCompositor bare(folder.Path(), true);
        ASSERT_TRUE(bare.Ok());
        const base::Result<void, WaylandOffer> plain = ProbeWayland();
        ASSERT_FALSE(plain);
        EXPECT_EQ(plain.Kind(), WaylandOffer::NoLayerShell);
        EXPECT_EQ(plain.Error(), "the Wayland display bare-0 offers no layer shell");
    }
    {
        BareCompositor silent(folder.Path(), false);
        ASSERT_TRUE(silent.Ok());
        const auto start = std::chrono::steady_clock::now();
        const base::Result<void, WaylandOffer> mute = ProbeWayland();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        ASSERT_FALSE(mute);
        EXPECT_EQ(mute.Kind(), WaylandOffer::Refused);
        EXPECT_EQ(mute.Error(), "the Wayland display bare-0 does not answer");
    }
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const base::Result<void, WaylandOffer> lost = ProbeWayland();
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.Kind(), WaylandOffer::Refused);
    EXPECT_NE(lost.Error().find("XDG_RUNTIME_DIR"), std::string::npos);
}

} // namespace
} // namespace nimbora::test
