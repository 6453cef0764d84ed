// A town changed the way a script or a dotfile changes it, and the plug-in restarted with it:
// the real plug-in in veskel, its feed from the loopback server, its skin drawn here.

#include "tests/shell/app/VeskelWithoutDisplay.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nimbora::test {
namespace {

void SolidPng(const std::string& path, int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

TEST(ChangeTown, SettingsAndApplyInAScriptShowTheNewTownAtOnce) {
    TempFolder folder; // also the plug-in's temporary folder, for its cache files
    FeedServer server;
    server.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_EN)));
    std::filesystem::create_directories(folder.File("icons"));
    SolidPng(folder.File("back.png"), 160, 90);
    for (int icon = 0; icon <= 9; ++icon) {
        SolidPng(folder.File("icons/" + std::to_string(icon) + ".png"), 32, 32);
    }
    const std::string config = folder.File("config");
    // The skin and the proxy as a dotfile script sets them; no town yet. The first run seeds
    // the rest from the defaults beside the plug-in and keeps these.
    const Outcome set = Veskel(
        {"config", "--config-dir", config, NIMBORA_PLUGIN_EN, "ProxyAdress=" + server.Address(),
         "BackPic=" + folder.File("back.png"), "IconFolder=" + folder.File("icons/"), "tounid=0"});
    ASSERT_EQ(set.Status, 0) << set.Err;

    const std::string script = folder.File("script.txt");
    std::ofstream(script) << "print\nsettings tounid=27612\napply\nwait\nprint\nquit\n";
    const Outcome o = Veskel(
        {"run", "--offscreen", "--config-dir", config, "--script", script, NIMBORA_PLUGIN_EN});
    ASSERT_EQ(o.Status, 0) << o.Err;
    const std::size_t applied = o.Out.find("settings applied; the plug-in restarted\n");
    ASSERT_NE(applied, std::string::npos) << o.Out;
    // Before: five windows, none shown. After: the first shows the new town's forecast.
    EXPECT_EQ(o.Out.substr(0, applied).find(" visible "), std::string::npos) << o.Out;
    const std::string after = o.Out.substr(applied);
    // The seeded skin has a hint picture: each start makes five windows and their hints.
    EXPECT_NE(after.find("window 11 handle "), std::string::npos) << after;
    EXPECT_NE(after.find(" visible "), std::string::npos) << after;
    EXPECT_NE(after.find("\"Saint Petersburg\""), std::string::npos) << after;
    EXPECT_NE(after.find("\"1..3 °C\""), std::string::npos) << after;
    // The one feed asked for is the new town's.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("27612"), std::string::npos) << requests[0];
    EXPECT_NE(ReadFile(config + "/libnimbora-en.ini").find("\ntounid=27612\n"), std::string::npos);
}

} // namespace
} // namespace nimbora::test
