#include "tests/shell/app/VeskelWithoutDisplay.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

namespace nimbora::test {

Outcome Veskel(const std::vector<std::string>& args, const std::string& input) {
    // coreutils' timeout ends a run that hangs, so that no veskel outlives the test.
    std::vector<std::string> words{"timeout", "--kill-after=5", "60", VESKEL_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    argv.push_back(nullptr);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
        G_SUBPROCESS_FLAGS_STDERR_PIPE));
    g_subprocess_launcher_unsetenv(launcher, "DISPLAY");
    g_subprocess_launcher_unsetenv(launcher, "WAYLAND_DISPLAY");
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    Outcome outcome;
    EXPECT_NE(process, nullptr) << (error ? error->message : "");
    if (!process) {
        g_clear_error(&error);
        return outcome;
    }
    GBytes* in = g_bytes_new(input.data(), input.size());
    GBytes* out = nullptr;
    GBytes* err = nullptr;
    EXPECT_TRUE(g_subprocess_communicate(process, in, nullptr, &out, &err, &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    g_bytes_unref(in);
    for (auto [bytes, text] : {std::pair{out, &outcome.out}, std::pair{err, &outcome.err}}) {
        if (bytes) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
            text->assign(data ? data : "", size);
            g_bytes_unref(bytes);
        }
    }
    if (g_subprocess_get_if_exited(process)) {
        outcome.status = g_subprocess_get_exit_status(process);
    }
    g_object_unref(process);
    return outcome;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace nimbora::test
