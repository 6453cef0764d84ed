// Everyone who writes the plug-in's store, at once and in turn: `veskel config` processes
// beside a running plug-in that saves its positions, and a proxy password typed into
// `veskel config` that the plug-in sends to the proxy without its ever standing in clear.

#include "tests/plugin/PluginRun.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace nimbora::test {
namespace {

VeskelOutcome Config(const std::string& configDir, const std::vector<std::string>& words,
                     const std::string& input = "") {
    std::vector<std::string> args{"config", "--config-dir", configDir, PLUGIN_EN};
    args.insert(args.end(), words.begin(), words.end());
    VeskelOutcome outcome = RunProcess({VESKEL_PROGRAM, args, {}, {}}, input);
    if (outcome.TimedOut) {
        outcome.Err = "killed after a minute\n" + outcome.Err;
    }
    return outcome;
}

TEST_F(EnglishBuild, ConcurrentWritersAndThePlugInsOwnSavesLoseNothing) {
    StoreLines lines = TownLines({7, 0, 0, 0, 0});
    lines.push_back({"X", "0"});
    lines.push_back({"Y", "0"});
    Store(lines);

    // Each drag ends a move, and the plug-in loads, changes and saves its five positions.
    constexpr int kDrags = 60;
    std::string script;
    for (int i = 0; i < kDrags; ++i) {
        script += "drag 1 1,1\n";
    }
    script += "quit\n";
    // None of them may lock the windows: the plug-in may start after any of them.
    const std::vector<std::pair<std::string, std::string>> assignments = {
        {"tounid2", "0"}, {"tounid3", "0"},      {"format0", "a"},         {"format1", "b"},
        {"format2", "c"}, {"HintFormat", "d"},   {"ProxyUserName", "e"},   {"Details", "3"},
        {"ZOrder", "2"},  {"FixationMode", "0"}, {"Transparent", "7"},     {"HintPicDY", "7"},
        {"PicXY", "7,7"}, {"HintPicXY", "7,7"},  {"TextRect1", "1,2,3,4"}, {"HintRect", "5,6,7,8"},
    };
    VeskelOutcome widget;
    std::vector<VeskelOutcome> configs(assignments.size());
    {
        std::vector<std::thread> writers;
        writers.emplace_back([&] { widget = Run(script); });
        for (std::size_t i = 0; i < assignments.size(); ++i) {
            writers.emplace_back([&, i] {
                configs[i] =
                    Config(ConfigDir(), {assignments[i].first + "=" + assignments[i].second});
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
    }
    ASSERT_EQ(widget.Status, 0) << widget.Err;
    EXPECT_EQ(widget.Err.find("cannot save"), std::string::npos) << widget.Err;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        const auto& [key, value] = assignments[i];
        EXPECT_EQ(configs[i].Status, 0) << key << ": " << configs[i].Err;
        EXPECT_EQ(StoredValue(StorePath(), key), value) << key;
    }
    EXPECT_EQ(StoredValue(StorePath(), "X"), std::to_string(kDrags));
    EXPECT_EQ(StoredValue(StorePath(), "Y"), std::to_string(kDrags));
}

TEST_F(EnglishBuild, APasswordReadFromStandardInputReachesTheProxyAndNeverStandsInClear) {
    // The feed server plays a proxy that asks for Basic credentials and takes any.
    server.Serve([&](const std::string& head) {
        if (head.find("Proxy-Authorization:") == std::string::npos) {
            return FeedAnswer::Raw("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                   "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"
                                   "Content-Length: 0\r\n\r\n");
        }
        return FeedAnswer::Ok(ReadFile(build.Feed));
    });
    Store(TownLines({7, 0, 0, 0, 0}));
    // Taken byte for byte: the backslash escape is not decoded, the tab and the bytes of the
    // UTF-8 letter stay.
    const std::string password = "pa\\x41ss\t\xC3\xA9!";
    const VeskelOutcome set =
        Config(ConfigDir(), {"ProxyUserName=me", "ProxyPassword=-"}, password + "\r\nrest\n");
    ASSERT_EQ(set.Status, 0) << set.Err;
    const std::string stored = ReadFile(StorePath());
    EXPECT_EQ(stored.find("pa\\x41ss"), std::string::npos) << stored;
    EXPECT_EQ(StoredValue(StorePath(), "ProxyPassword"), "***");

    const VeskelOutcome run = Run("wait\nquit\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string login = "me:" + password;
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(login.data()), login.size());
    const std::string header = std::string("Proxy-Authorization: Basic ") + encoded + "\r\n";
    g_free(encoded);
    bool sent = false;
    for (const std::string& request : server.Requests()) {
        sent = sent || request.find(header) != std::string::npos;
    }
    EXPECT_TRUE(sent) << header;
    // What the plug-in wrote back at its start keeps the password scrambled.
    EXPECT_EQ(ReadFile(StorePath()).find("pa\\x41ss"), std::string::npos);

    // What cannot be stored is refused and named, and nothing is written.
    const std::string before = ReadFile(StorePath());
    const struct {
        std::string Input;
        const char* Said;
    } refused[] = {
        {"pa\x1Fss\n", "it holds the byte 0x1F (byte 3)"},
        {std::string("pa\0ss\n", 6), "it holds the byte 0x00 (byte 3)"},
        {std::string(101, 'p') + "\n", "longer than the 100 bytes"},
        {"*mark\n", "does not begin with \"*\""},
        {"", "standard input is empty"},
    };
    for (const auto& c : refused) {
        const VeskelOutcome o = Config(ConfigDir(), {"tounid=8", "ProxyPassword=-"}, c.Input);
        EXPECT_EQ(o.Status, 1) << c.Said;
        EXPECT_NE(o.Err.find(c.Said), std::string::npos) << o.Err;
        EXPECT_NE(o.Err.find("nothing was written"), std::string::npos) << o.Err;
    }
    EXPECT_EQ(ReadFile(StorePath()), before);
}

} // namespace
} // namespace nimbora::test
