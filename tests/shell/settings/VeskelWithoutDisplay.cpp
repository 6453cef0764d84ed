/*
 * Runs the veskel program with the given arguments and no display to connect to, and collects its
 * exit status and output; a second helper reads a whole file for comparison.
 */
#include "tests/shell/settings/VeskelWithoutDisplay.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace nimbora::test {

Outcome Veskel(const std::vector<std::string>& args) {
    // coreutils' timeout ends a run that hangs, so that no veskel outlives the test.
    std::vector<std::string> words{"timeout", "--kill-after=5", "60", VESKEL_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    // Holds pointers into words, so words must not change from here until the program has run. The
    // null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    gchar** env = g_get_environ();
    // Works on a copy, so the test's own environment keeps its display.
    env = g_environ_unsetenv(env, "DISPLAY");
    env = g_environ_unsetenv(env, "WAYLAND_DISPLAY");
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait = 0;
    GError* error = nullptr;
    Outcome outcome;
    const bool ran = g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                  &out, &err, &wait, &error);
    g_strfreev(env);
    EXPECT_TRUE(ran) << (error ? error->message : "");
    g_clear_error(&error);
    // After a failed start or a death by signal, status keeps the value Outcome gives it.
    if (ran && WIFEXITED(wait)) {
        outcome.status = WEXITSTATUS(wait);
    }
    outcome.out = out ? out : "";
    outcome.err = err ? err : "";
    g_free(out);
    g_free(err);
    return outcome;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace nimbora::test
