// The installed feed service as a new user meets it, from an install into a private prefix.
// The first start: a new store seeded from the installed defaults (town 1 through the local
// feed service; only the service's port is the test's), the installed service against a fake
// provider on loopback, and the computer's time zone Europe/Berlin; the window says which
// town it shows and gives the provider's weather. The socket unit's service, started as
// systemd starts it with the command its unit names. And the autostart entry of desktops
// without systemd: its service outlives the launcher that started it.

#include "tests/support/FakeWeatherProvider.h"
#include "tests/support/FeedsService.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// Replaces the one line that begins with `key=`; false when there is none.
bool ReplaceLine(const std::string& path, const std::string& key, const std::string& value) {
    std::string text = ReadFile(path);
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, key + "=" + value);
    return WriteFile(path, text);
}

// The tree installed once into a private prefix for the tests of this file.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ClearProxyEnvironment();
        folder_ = new TempFolder;
        prefix_ = folder_->File("prefix");
        const ProcessResult install =
            RunProcess({CMAKE_PROGRAM, {"--install", BUILD_DIR, "--prefix", prefix_}, {}, {}});
        installed_ = install.Status == 0;
        if (!installed_) {
            problem_ = install.Out + install.Err;
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << problem_; }

    static std::string Prefix() { return prefix_; }
    static std::string File(const std::string& name) { return folder_->File(name); }

private:
    static inline TempFolder* folder_ = nullptr;
    static inline std::string prefix_;
    static inline bool installed_ = false;
    static inline std::string problem_;
};

TEST_F(Installed, TheFirstStartShowsTheWeatherOfTheTimeZonesTown) {
    if (!fs::exists("/usr/share/zoneinfo/Europe/Berlin") ||
        !fs::exists("/usr/share/zoneinfo/zone1970.tab")) {
        GTEST_SKIP() << "no time-zone database here";
    }
    const std::string prefix = Prefix();

    // Berlin as zone1970.tab places it (+5230+01322), with weather of its own.
    FakeWeatherProvider provider;
    FakeTown berlin;
    berlin.Names = {{"en", "Berlin"}};
    berlin.Latitude = 52.5;
    berlin.Longitude = 13 + 22 / 60.0;
    berlin.TimeZone = "Europe/Berlin";
    berlin.UtcOffset = 3600;
    berlin.Weather = [](std::int64_t) { return FakeHour{17, 16, 1013.25, 3, 90, 60, 5, 0, 0, 0}; };
    provider.AddTown(berlin);

    const ScopedEnv tz("TZ", "Europe/Berlin");
    FeedsService service(prefix + "/bin/nimbora-feeds",
                         {"serve", "--listen", "127.0.0.1:0", "--api-base", provider.Base(),
                          "--cache-dir", File("feeds-cache")});
    ASSERT_TRUE(service.Started()) << service.Errors();

    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        const std::string module = std::string("libnimbora-") + lang;
        const std::string defaults = prefix + "/lib/veskel/plugins/" + module + ".defaults";
        // Only the service's address is the test's: a free port instead of the usual one.
        ASSERT_TRUE(
            ReplaceLine(defaults, "ProxyAdress", "127.0.0.1:" + std::to_string(service.Port())));
        ASSERT_NE(ReadFile(defaults).find("\ntounid=1\n"), std::string::npos);

        const std::string config = File(std::string("config-") + lang);
        const std::string script = File("script");
        ASSERT_TRUE(WriteFile(script, "wait\nprint\nquit\n"));
        const ProcessResult run = RunProcess({prefix + "/bin/veskel",
                                              {"run", "--offscreen", "--config-dir", config,
                                               "--script", script, std::string("nimbora-") + lang},
                                              {},
                                              {}});
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The town's name in the first block, the provider's temperatures in the second.
        EXPECT_NE(run.Out.find("\"Berlin\""), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("\"17..17 °C\""), std::string::npos) << run.Out;
    }
    EXPECT_GE(provider.ForecastRequests(), 1);
    EXPECT_EQ(provider.GeocodingRequests(), 0) << "the zone's town needs no geocoding";
}

// The words of a desktop entry's Exec line; a word in double quotes may hold blanks.
std::vector<std::string> ExecWords(const std::string& entry) {
    const std::size_t at = entry.find("\nExec=");
    std::vector<std::string> words;
    if (at == std::string::npos) {
        return words;
    }
    const std::string line = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
    std::string word;
    bool quoted = false;
    bool any = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) {
                words.push_back(word);
            }
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) {
        words.push_back(word);
    }
    return words;
}

// A launcher as some desktops have: it starts the entry's command and ends at once, here
// once the service has said its port. Gives the service's pid and port, or -1s.
std::pair<pid_t, int> LaunchAndLeave(std::vector<std::string> words, const std::string& cache) {
    int report[2];
    if (pipe(report) != 0) {
        return {-1, -1};
    }
    const pid_t launcher = fork();
    if (launcher == 0) {
        close(report[0]);
        int out[2];
        if (pipe(out) != 0) {
            _exit(1);
        }
        const pid_t service = fork();
        if (service == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            close(report[1]);
            ::setenv("XDG_CACHE_HOME", cache.c_str(), 1); // not the user's cache
            std::vector<char*> argv;
            for (std::string& w : words) {
                argv.push_back(w.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        char line[32] = {};
        std::size_t got = 0;
        while (got + 1 < sizeof line) {
            const ssize_t n = read(out[0], line + got, 1);
            if (n <= 0 || line[got] == '\n') {
                break;
            }
            ++got;
        }
        const std::string answer = std::to_string(service) + " " + std::string(line, got) + "\n";
        (void)!write(report[1], answer.data(), answer.size());
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    waitpid(launcher, &status, 0);
    char text[64] = {};
    const ssize_t n = read(report[0], text, sizeof text - 1);
    close(report[0]);
    pid_t pid = -1;
    int port = -1;
    if (n > 0 && std::sscanf(text, "%d %d", &pid, &port) != 2) {
        port = -1;
    }
    return {pid, port};
}

TEST_F(Installed, TheAutostartServiceOutlivesTheLauncherThatStartedIt) {
    std::vector<std::string> words =
        ExecWords(ReadFile(Prefix() + "/etc/xdg/autostart/nimbora-feeds.desktop"));
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], Prefix() + "/bin/nimbora-feeds");
    // The usual address may be in use here: a free port instead.
    const auto listen = std::find(words.begin(), words.end(), "--listen");
    ASSERT_NE(listen, words.end());
    ASSERT_NE(listen + 1, words.end());
    EXPECT_EQ(*(listen + 1), NIMBORA_FEEDS_ADDRESS);
    *(listen + 1) = "127.0.0.1:0";
    // Nothing here asks the provider; should anything try, it stays on loopback.
    words.insert(words.end(), {"--api-base", "http://127.0.0.1:1"});

    // The service, orphaned when its launcher ends, becomes this process's child.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto [pid, port] = LaunchAndLeave(words, File("autostart-cache"));
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0) << "the service did not say its port";
    // Still there after the launcher's end: it answers, and it does not end within a
    // moment (a service told to end with its launcher has been told already).
    EXPECT_EQ(HttpGet(port, "/").Status, 404);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(pidfd, 0);
    pollfd ended{pidfd, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 300), 0) << "the service ended with its launcher";
    close(pidfd);
    int status = 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A loopback port that was free a moment ago.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// The socket unit and the service it starts, as the prefix install put them, started as
// systemd starts them: the listening socket handed over, the service's own command line
// (the user's cache folder for %C).
TEST_F(Installed, TheSocketStartsTheServiceWithTheCommandItsUnitNames) {
    constexpr const char* kActivate = "/usr/bin/systemd-socket-activate";
    if (!fs::exists(kActivate)) {
        GTEST_SKIP() << "no systemd-socket-activate here";
    }
    const std::string units = Prefix() + "/share/systemd/user/";
    const std::string socketUnit = ReadFile(units + "nimbora-feeds.socket");
    EXPECT_NE(socketUnit.find(std::string("\nListenStream=") + NIMBORA_FEEDS_ADDRESS + "\n"),
              std::string::npos);
    const std::string serviceUnit = ReadFile(units + "nimbora-feeds.service");
    const std::size_t at = serviceUnit.find("\nExecStart=");
    ASSERT_NE(at, std::string::npos);
    // The Exec line's words, read as a desktop entry's: the same quoting.
    std::vector<std::string> words = ExecWords("\nExec=" + serviceUnit.substr(at + 11));
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], Prefix() + "/bin/nimbora-feeds");
    const std::string cacheRoot = File("unit-cache");
    for (std::string& word : words) {
        if (const std::size_t c = word.find("%C"); c != std::string::npos) {
            word.replace(c, 2, cacheRoot);
        }
    }
    // Nothing here asks the provider; should anything try, it stays on loopback.
    words.insert(words.end(), {"--api-base", "http://127.0.0.1:1"});

    // The usual address may be in use here: a free port instead.
    const int port = FreePort();
    ASSERT_GT(port, 0);
    std::vector<std::string> args = {"-l", "127.0.0.1:" + std::to_string(port)};
    args.insert(args.end(), words.begin(), words.end());
    Process activation({kActivate, args, {}, {}});
    ASSERT_TRUE(activation.WaitForOutput(Stream::Err, "Listening on", std::chrono::seconds(10)))
        << activation.Err();
    // The first connection starts the service; it answers on the socket it was handed.
    EXPECT_EQ(HttpGet(port, "/").Status, 404) << activation.Err();
    EXPECT_TRUE(fs::is_directory(cacheRoot + "/nimbora-feeds")) << activation.Err();
    activation.Signal(SIGTERM);
    EXPECT_TRUE(activation.Wait(std::chrono::seconds(10)));
}

} // namespace
} // namespace nimbora::test
