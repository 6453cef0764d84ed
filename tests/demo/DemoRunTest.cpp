// The demo as scripts/run gives it, end to end: the demo feed service, a store seeded from a
// defaults file with three towns and the proxy, and veskel offscreen with the forecast
// plug-in of each build. Skipped while the plug-in does not start in veskel.

#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbora::test {
namespace {

// One run of the test: its name ends up in the test's name, and towns must hold at least three
// ids, since the test reads entries 0 to 2.
struct Build {
    const char* name;
    const char* plugin;
    std::vector<int> towns;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter as "en" or "ru"
// instead of its raw bytes.
void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many pixels of the region differ from the same pixels of the picture.
int Changed(const std::string& shot, const std::string& picture, int x0, int y0, int x1, int y1) {
    cairo_surface_t* a = cairo_image_surface_create_from_png(shot.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(picture.c_str());
    // Stays -1 when a picture cannot be loaded or is smaller than the region, so a lost snapshot
    // fails the caller's "greater than" checks. Cairo hands back an error surface rather than
    // null, which is why status and destroy work on both in any case.
    int changed = -1;
    if (cairo_surface_status(a) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(b) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(a) >= x1 &&
        cairo_image_surface_get_width(b) >= x1 && cairo_image_surface_get_height(a) >= y1 &&
        cairo_image_surface_get_height(b) >= y1) {
        changed = 0;
        for (int y = y0; y < y1; ++y) {
            // The stride counts bytes, so it is added to the byte pointer before the cast to
            // 32-bit pixels.
            const auto* ra = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
            const auto* rb = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
            for (int x = x0; x < x1; ++x) {
                changed += ra[x] != rb[x];
            }
        }
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return changed;
}

class DemoRun : public ::testing::TestWithParam<Build> {};

TEST_P(DemoRun, ShowsThreeTownsWithTheirForecastAndTheHintOnHover) {
    const Build& build = GetParam();
    TempFolder folder;
    char* feedsArgv[] = {const_cast<char*>(DEMO_FEEDS_PROGRAM), nullptr};
    GPid feeds = 0;
    int out = -1;
    // Without DO_NOT_REAP_CHILD GLib would collect the child itself, and the waitpid below could
    // not wait for it.
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, feedsArgv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                         nullptr, nullptr, &feeds, nullptr, &out, nullptr,
                                         nullptr));
    std::string port;
    // The service's first line is its port: "40123\n" gives "40123". The read blocks until that
    // line comes, so veskel starts only once the port is known; an early end of output also ends
    // the loop.
    for (char c = 0; read(out, &c, 1) == 1 && c != '\n';) {
        port += c;
    }
    close(out);

    const std::string name = std::filesystem::path(build.plugin).filename();
    const std::string plugin = folder.File(name);
    // The link gives the plug-in a path in the temporary folder, where the edited defaults can lie
    // beside it under the same stem and the build's own stay untouched.
    std::filesystem::create_symlink(build.plugin, plugin);
    // The last three characters make way for the new ending, "x.so" becoming "x.defaults", so the
    // plug-in's path must end in a suffix of that length.
    std::string defaults = Read(
        std::string(build.plugin).replace(std::string(build.plugin).size() - 3, 3, ".defaults"));
    const std::size_t folderLine = defaults.find("Folder=");
    // Replaces the line up to its newline, which stays. The key must be in the defaults, as
    // replace throws on a position of npos.
    defaults.replace(folderLine, defaults.find('\n', folderLine) - folderLine,
                     "Folder=" NIMBORA_SKIN_DIR);
    // The demo's towns replace the build's.
    for (std::size_t at = defaults.find("\ntounid"); at != std::string::npos;
         at = defaults.find("\ntounid")) {
        // Erasing starts after the newline that was matched and takes the line's own: with at 10
        // and the line's end at 20, characters 11 to 20 go. The newline at 10 stays, so a town
        // line that follows directly is matched in the next round, tounid2 and tounid3 included.
        defaults.erase(at + 1, defaults.find('\n', at + 1) - at);
    }
    // The first key is appended with no newline before it, so the defaults must end with one.
    defaults += "ProxyAdress=127.0.0.1:" + port + "\ntounid=" + std::to_string(build.towns[0]) +
                "\ntounid2=" + std::to_string(build.towns[1]) +
                "\ntounid3=" + std::to_string(build.towns[2]) + "\n";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // veskel starts.
    std::ofstream(plugin.substr(0, plugin.size() - 3) + ".defaults") << defaults;
    // Both towns are pictured before the pointer moves, the hint after the hover. The file names
    // must match those compared below, and quit lets the synchronous spawn return.
    std::ofstream(folder.File("script"))
        << "wait 20000\nprint\nsnapshot 1 town-1.png\nsnapshot 3 town-2.png\n"
           "move 1 90,50\nhover\nsnapshot 2 hint-1.png\nrclick 1 90,50\nmenu dismiss\nquit\n";
    std::filesystem::create_directories(folder.File("cache"));
    // GLib splits this line by shell quoting rules without running a shell, so the paths must hold
    // no spaces or quotes.
    const std::string command = std::string(VESKEL_PROGRAM) + " run --offscreen --config-dir " +
                                folder.File("config") + " --script " + folder.File("script") +
                                " --snapshots " + folder.Path() + " " + plugin;
    // veskel inherits this variable; TRUE replaces the value an earlier build's run left in the
    // same process.
    g_setenv("temp", folder.File("cache").c_str(), TRUE);
    gchar* said = nullptr;
    gchar* err = nullptr;
    gint status = -1;
    const bool ran = g_spawn_command_line_sync(command.c_str(), &said, &err, &status, nullptr);
    const std::string report = std::string(said ? said : "") + (err ? err : "");
    g_free(said);
    g_free(err);
    // The service is ended and reaped before the first assertion on the run, because a failing
    // ASSERT leaves the test at once and would leave the service running.
    kill(feeds, SIGTERM);
    waitpid(feeds, nullptr, 0);
    ASSERT_TRUE(ran);
    // ran only says that veskel was started; its exit code is judged here, with its output as the
    // message.
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << report;

    // Each snapshot is compared with the bare background, so differing pixels mean something was
    // drawn there. The name's region has 162 x 18 = 2916 pixels, of which more than 50 must
    // differ.
    for (const char* shot : {"town-1.png", "town-2.png"}) {
        // The town's name over the rule, and the day's icon at PicXY.
        EXPECT_GT(Changed(folder.File(shot), NIMBORA_SKIN_DIR "/back.png", 10, 4, 172, 22), 50)
            << shot << "\n"
            << report;
        // 48 x 48 = 2304 pixels, of which more than 200 must differ.
        EXPECT_GT(Changed(folder.File(shot), NIMBORA_SKIN_DIR "/back.png", 6, 28, 54, 76), 200)
            << shot;
    }
    // Four small icons and their lines.
    EXPECT_GT(Changed(folder.File("hint-1.png"), NIMBORA_SKIN_DIR "/hint.png", 0, 0, 300, 75), 500)
        << report;
}

INSTANTIATE_TEST_SUITE_P(Builds, DemoRun,
                         ::testing::Values(Build{"en", NIMBORA_PLUGIN_EN, {3772, 10021, 2600}},
                                           Build{"ru", NIMBORA_PLUGIN_RU, {27612, 26063, 29634}}),
                         [](const ::testing::TestParamInfo<Build>& build) {
                             // Becomes the suffix of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return std::string(build.param.name);
                         });

} // namespace
} // namespace nimbora::test
