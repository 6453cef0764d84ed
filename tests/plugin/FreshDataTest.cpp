// Fresh data on the shell's scripted clock: a failed load is tried again with growing waits
// until the service answers, a jump of the clock refreshes every window once, and a failed
// window's hint says why no forecast came and what to do.

#include "tests/plugin/PluginRun.h"
#include "tests/support/ScopedEnv.h"

#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbora::test {
namespace {

// The plug-in's cache in the test's folder, and the hint's clock in UTC.
class FreshData : public EnglishBuild {
protected:
    FreshData() : cache_("temp", temp.File("cache")), zone_("TZ", "UTC") {
        ::mkdir(temp.File("cache").c_str(), 0700);
    }

    // One tick of the refresh timer after another, each with its refresh finished.
    static std::string Ticks(int count) {
        std::string script;
        for (int i = 0; i < count; ++i) {
            script += "advance 59000\nwait\n";
        }
        return script;
    }

    // Each print of the output, from its first window's line on.
    static std::vector<std::string> Prints(const std::string& out) {
        std::vector<std::string> prints;
        for (std::size_t at = out.find("window 1 handle"); at != std::string::npos;) {
            const std::size_t next = out.find("window 1 handle", at + 1);
            prints.push_back(out.substr(at, next - at));
            at = next;
        }
        return prints;
    }

    // Window `number`'s line (its plain hint) and its layers with their texts, in a print.
    static std::string Shown(const std::string& print, int number) {
        const std::string name = "window " + std::to_string(number);
        const std::size_t line = print.find(name + " handle");
        const std::size_t layers = print.find("layers of " + name + (number == 1 ? ":" : " "));
        if (line == std::string::npos || layers == std::string::npos) {
            return {};
        }
        return print.substr(line, print.find('\n', line) - line) + "\n" +
               print.substr(layers, print.find("\nlayers of ", layers + 1) - layers);
    }

private:
    ScopedEnv cache_;
    ScopedEnv zone_;
};

constexpr const char* kLoadError = "\">Mistake of loading\"";

TEST_F(FreshData, AWidgetStartedBeforeTheServiceShowsTheForecastSoonAfterItComesUp) {
    // The service comes up after three connections went nowhere: the start, the tries after
    // one and after two more minutes. The fourth, five minutes later, finds it.
    std::atomic<int> connections{0};
    const std::string feed = ReadFile(build.Feed);
    server.Serve([&](const std::string&) {
        return ++connections <= 3 ? FeedAnswer::Raw("", FeedAnswer::End::Reset)
                                  : FeedAnswer::Ok(feed);
    });
    Store(TownLines({7, 0, 0, 0, 0}));
    // 10:00 to 10:40 holds none of the schedule's minutes.
    const VeskelOutcome o = Run("clock 2024-01-15 10:00:00\nwait\nprint\n" + Ticks(7) + "print\n" +
                                Ticks(1) + "print\n" + Ticks(31) + "quit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    std::vector<std::string> shown;
    for (const std::string& print : Prints(o.Out)) {
        shown.push_back(Shown(print, 1));
    }
    ASSERT_EQ(shown.size(), 3u) << o.Out;
    EXPECT_NE(shown[0].find(kLoadError), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("does not answer at " + server.Address()), std::string::npos)
        << shown[0];
    // Seven ticks on (6 min 53 s) the third try has failed and the fourth waits.
    EXPECT_NE(shown[1].find(kLoadError), std::string::npos) << shown[1];
    // At 7 min 52 s the forecast is there, and half an hour on nobody asked again.
    EXPECT_EQ(shown[2].find(kLoadError), std::string::npos) << shown[2];
    EXPECT_NE(shown[2].find("°C"), std::string::npos) << shown[2];
    EXPECT_EQ(server.RequestCount(), 4u);
}

TEST_F(FreshData, AJumpOfTheClockRefreshesEveryWindowOnce) {
    struct Case {
        const char* JumpTo; // set after the first tick, at 10:00:59
        bool Refreshed;
    };
    const Case cases[] = {
        {"2024-01-15 13:00:59", true},  // three hours on: a suspend
        {"2024-01-15 07:00:59", true},  // three hours back
        {"2024-01-15 10:02:59", false}, // two minutes: a clock set right, no jump
    };
    Store(TownLines({7, 0, 9, 0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.JumpTo);
        server.ClearRequests();
        const VeskelOutcome o = Run("clock 2024-01-15 10:00:00\nwait\n" + Ticks(1) + "clock " +
                                    c.JumpTo + "\n" + Ticks(3) + "quit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        const std::vector<int> once = {7, 9};
        const std::vector<int> twice = {7, 7, 9, 9};
        EXPECT_EQ(Requested(), c.Refreshed ? twice : once);
    }
}

// A port on loopback where nothing listens: bound, never listening, so no other takes it.
class DeadPort {
public:
    DeadPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~DeadPort() { ::close(fd_); }
    DeadPort(const DeadPort&) = delete;
    DeadPort& operator=(const DeadPort&) = delete;
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_;
    int port_ = 0;
};

TEST_F(FreshData, AFailedWindowsHintSaysWhyAndWhatToDo) {
    DeadPort dead;
    struct Case {
        const char* Name;
        FeedAnswer Answer;
        bool DeadService;
        std::vector<std::string> Said;
    };
    const Case cases[] = {
        {"no service",
         FeedAnswer::Status(200, ""),
         true,
         {"The feed service does not answer at " + dead.Address() + ".\\r",
          "Start it: sudo systemctl start nimbora-feeds.socket\\r",
          "(or run: nimbora-feeds serve)\\r", "Next try at 10:01."}},
        {"unknown town",
         FeedAnswer::Status(404, "no such town: no town 7\n"),
         false,
         {"Town 7 is unknown to the feed service.\\rChoose a town in Setup."}},
        {"zone without town",
         FeedAnswer::Status(404, "no such town: no town for this time zone\n"),
         false,
         {"This computer's time zone has no town.\\rChoose a town in Setup."}},
        {"provider",
         FeedAnswer::Status(502, "the forecast provider failed: HTTP 500\n"),
         false,
         {"The weather provider failed: HTTP 500\\rNext try at 10:01."}},
    };
    for (const bool extended : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (extended ? ", extended hint" : ", plain hint"));
            server.Serve(c.Answer);
            StoreLines lines = {{"ProxyAdress", c.DeadService ? dead.Address() : server.Address()}};
            for (const auto& line : SkinLines(extended ? hintSkin : plainSkin)) {
                lines.push_back(line);
            }
            lines.emplace_back("tounid", "7");
            WriteStore(StorePath(), lines);
            const VeskelOutcome o = Run("clock 2024-01-15 10:00:00\nwait\nprint\nquit\n");
            ASSERT_EQ(o.Status, 0) << o.Err;
            const std::string first = Shown(o.Out, 1);
            EXPECT_NE(first.find(kLoadError), std::string::npos) << first;
            // The plain hint is the background's; the extended one is drawn in its window.
            const std::string hints = extended ? Shown(o.Out, 2) : first;
            for (const std::string& line : c.Said) {
                EXPECT_NE(hints.find(line), std::string::npos) << line << " in\n" << hints;
            }
        }
    }
}

} // namespace
} // namespace nimbora::test
