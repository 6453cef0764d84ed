// The program as scripts/run starts it (the samples source): proxy-style answers on loopback,
// its port told, a taken port refused, and its end on SIGTERM or with its parent.

#include "tests/feeds/service/ProgramRun.h"
#include "tests/support/FeedsService.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbora::test {
namespace {

const std::vector<std::string> kSamples = {"serve", "--source", "samples", "--listen",
                                           "127.0.0.1:0"};

TEST(SamplesService, AnswersProxyStyleOnLoopbackAndEndsOnSigterm) {
    TempFolder folder;
    std::vector<std::string> args = kSamples;
    args.insert(args.end(), {"--port-file", folder.File("port")});
    FeedsService service(FEEDS_PROGRAM, args);
    ASSERT_TRUE(service.Started()) << service.Errors();
    std::ifstream portFile(folder.File("port"));
    int written = 0;
    portFile >> written;
    EXPECT_EQ(written, service.Port());

    const HttpAnswer feed = service.Get("http://feed2.nimbora.example/xml/03772_1.xml");
    EXPECT_EQ(feed.status, 200);
    EXPECT_TRUE(feed.body.starts_with("<?xml")) << feed.body.substr(0, 80);
    EXPECT_EQ(service.Get("http://feed2.nimbora.example/xml/0404_1.xml").status, 404);
    EXPECT_EQ(service.Get("/xml/27612_1.xml").status, 200); // as a plain server too

    // A second service on the same port says why it cannot start.
    FeedsService second(FEEDS_PROGRAM, {"serve", "--source", "samples", "--listen",
                                        "127.0.0.1:" + std::to_string(service.Port())});
    EXPECT_FALSE(second.Started());
    EXPECT_EQ(second.WaitForEnd(std::chrono::seconds(5)), 1);
    EXPECT_NE(second.Errors().find("is the port taken"), std::string::npos) << second.Errors();

    EXPECT_EQ(service.Stop(), 0);
}

TEST(SamplesService, RefusesToListenBeyondLoopback) {
    for (const char* listen : {"0.0.0.0:0", "192.168.1.2:8080", "example.org:80"}) {
        FeedsService service(FEEDS_PROGRAM, {"serve", "--source", "samples", "--listen", listen});
        EXPECT_FALSE(service.Started()) << listen;
        EXPECT_EQ(service.WaitForEnd(std::chrono::seconds(5)), 2) << listen;
        EXPECT_NE(service.Errors().find("loopback"), std::string::npos) << service.Errors();
    }
}

// Waits for a process that is no child of ours to end: its pid descriptor turns readable at
// its exit. True too when it has already gone.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return errno == ESRCH;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int ready = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched{fd, POLLIN, 0};
        ready = poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) {
            break;
        }
    }
    close(fd);
    return ready > 0;
}

TEST(SamplesService, EndsWhenTheProcessThatStartedItEnds) {
    // A shell starts the service and waits for a line; closing its input ends the shell.
    std::string script = "\"$0\" serve --source samples --listen 127.0.0.1:0 & echo $!; read line";
    Process shell({"/bin/sh", {"-c", script, FEEDS_PROGRAM}});
    // The shell's line (the service's pid), then the service's (its port).
    const auto twoLines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n') >= 2;
    };
    ASSERT_TRUE(shell.WaitForOutput(Stream::Out, twoLines, std::chrono::seconds(30)))
        << shell.Err();
    const std::string lines = shell.Out();
    const int service = std::atoi(lines.c_str());
    ASSERT_GT(service, 0) << lines;
    ASSERT_GT(std::atoi(lines.substr(lines.find('\n') + 1).c_str()), 0) << lines;

    shell.CloseInput();
    ASSERT_TRUE(shell.Wait(std::chrono::seconds(10)));
    // Its end comes by a signal from the kernel; a loaded machine (or a sanitizer) may take
    // seconds to carry it out.
    const bool gone = EndsWithin(service, std::chrono::seconds(30));
    EXPECT_TRUE(gone);
    if (!gone) {
        kill(service, SIGKILL);
    }
}

// Requests that are no feed request get a clear answer at once and cost little, however much
// the client sends.
TEST(SamplesService, HugeOrBrokenRequestsGetAClearAnswer) {
    FeedsService service(FEEDS_PROGRAM, kSamples);
    ASSERT_TRUE(service.Started()) << service.Errors();
    // The status line of what the service answers to the bytes; the client keeps sending
    // until the service closes, up to the whole amount.
    const auto answer = [&](const std::string& start, const std::string& repeated,
                            std::size_t times) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(service.Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string reply;
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            for (std::size_t i = 0; i < times; ++i) {
                if (send(fd, repeated.data(), repeated.size(), MSG_NOSIGNAL) < 0) {
                    break; // the service closed
                }
            }
            char buffer[512];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            reply.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        close(fd);
        return reply.substr(0, reply.find("\r\n"));
    };
    const std::string kilobyte(1024, 'a');
    EXPECT_EQ(answer("GET /", kilobyte, 100 * 1024), "HTTP/1.1 414 URI Too Long");
    EXPECT_EQ(answer("GET / HTTP/1.1\r\n", "X-Filler: " + kilobyte + "\r\n", 100 * 1024),
              "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(answer("\x16\x03\x01 \xfc\x03\x03 junk\r\n\r\n", "", 0), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(answer("CONNECT example.org:443 HTTP/1.1\r\n\r\n", "", 0),
              "HTTP/1.1 405 Method Not Allowed");
    // And it still serves.
    EXPECT_EQ(service.Get("/xml/03772_1.xml").status, 200);
}

TEST(SamplesService, HelpCreditsTheProvider) {
    const ProgramResult help = RunProgram({FEEDS_PROGRAM, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(
                  "Weather data by Open-Meteo (https://open-meteo.com/), licensed under CC BY 4.0"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(RunProgram({FEEDS_PROGRAM, "serve", "--bogus"}).status, 2);
}

} // namespace
} // namespace nimbora::test
