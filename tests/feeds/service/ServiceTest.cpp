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

// The statuses of the answers to the bytes sent on one connection, in order, read until the
// service closes it or 10 s pass without a byte.
std::vector<int> RawExchange(int port, const std::string& bytes,
                             const char* address = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address, &to.sin_addr);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buffer[8192];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    std::vector<int> statuses;
    for (std::size_t at = 0; reply.compare(at, 9, "HTTP/1.1 ") == 0;) {
        statuses.push_back(std::atoi(reply.c_str() + at + 9));
        const std::size_t end = reply.find("\r\n\r\n", at);
        if (end == std::string::npos) {
            break;
        }
        const std::size_t length = reply.find("Content-Length: ", at);
        const bool bodied = length < end && statuses.back() != 304;
        at = end + 4 + (bodied ? std::stoul(reply.substr(length + 16)) : 0);
    }
    return statuses;
}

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
    EXPECT_EQ(feed.Status, 200);
    EXPECT_TRUE(feed.Body.starts_with("<?xml")) << feed.Body.substr(0, 80);
    EXPECT_EQ(service.Get("http://feed2.nimbora.example/xml/0404_1.xml").Status, 404);
    EXPECT_EQ(service.Get("/xml/27612_1.xml").Status, 200); // as a plain server too

    // A second service on the same port says why it cannot start.
    FeedsService second(FEEDS_PROGRAM, {"serve", "--source", "samples", "--listen",
                                        "127.0.0.1:" + std::to_string(service.Port())});
    EXPECT_FALSE(second.Started());
    EXPECT_EQ(second.WaitForEnd(std::chrono::seconds(5)), 1);
    EXPECT_NE(second.Errors().find("is the port taken"), std::string::npos) << second.Errors();

    EXPECT_EQ(service.Stop(), 0);
}

TEST(SamplesService, ListensBeyondLoopbackOnlyForTheNetworksItIsGiven) {
    struct Case {
        std::vector<std::string> Listen;
        const char* Says;
    } const cases[] = {
        {{"--listen", "0.0.0.0:0"}, "loopback only unless --allow"},
        {{"--listen", "192.168.1.2:8080"}, "loopback only unless --allow"},
        {{"--listen", "example.org:80"}, "numeric ADDRESS:PORT"},
        {{"--listen", "0.0.0.0:0", "--allow", "0.0.0.0/0"}, "wider than a local network"},
        {{"--listen", "0.0.0.0:0", "--allow", "2000::/3"}, "wider than a local network"},
        {{"--listen", "0.0.0.0:0", "--allow", "192.168.1.0/24,,"}, "is no network"},
        {{"--listen", "0.0.0.0:0", "--allow", "192.168.1.300/24"}, "is no network"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"serve", "--source", "samples"};
        args.insert(args.end(), c.Listen.begin(), c.Listen.end());
        const ProgramResult run = RunProgram([&] {
            std::vector<std::string> all = {FEEDS_PROGRAM};
            all.insert(all.end(), args.begin(), args.end());
            return all;
        }());
        EXPECT_EQ(run.Status, 2) << c.Listen.back();
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }

    // Asked for explicitly, it serves an address beyond 127.0.0.1 and answers by that name.
    FeedsService lan(FEEDS_PROGRAM, {"serve", "--source", "samples", "--listen", "127.0.0.2:0",
                                     "--allow", "10.0.0.0/8"});
    ASSERT_TRUE(lan.Started()) << lan.Errors();
    const auto ask = [&](const std::string& host) {
        return RawExchange(lan.Port(),
                           "GET /xml/03772_1.xml HTTP/1.1\r\nHost: " + host +
                               "\r\nConnection: close\r\n\r\n",
                           "127.0.0.2");
    };
    EXPECT_EQ(ask("127.0.0.2:" + std::to_string(lan.Port())), std::vector<int>{200});
    EXPECT_EQ(ask("evil.example:" + std::to_string(lan.Port())), std::vector<int>{421});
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
    EXPECT_EQ(service.Get("/xml/03772_1.xml").Status, 200);
}

// A page of any web site can make a browser ask a loopback port under a name of its own;
// only requests that name the service, or the plug-in's proxy requests, are answered.
TEST(SamplesService, AnswersOnlyRequestsThatNameIt) {
    FeedsService service(FEEDS_PROGRAM, kSamples);
    ASSERT_TRUE(service.Started()) << service.Errors();
    const std::string port = std::to_string(service.Port());
    struct Case {
        std::string Target, Host;
        int Status;
    } const cases[] = {
        {"/xml/03772_1.xml", "127.0.0.1:" + port, 200},
        {"/xml/03772_1.xml", "LocalHost:" + port, 200},
        {"/en/towns/3772.htm", "[::1]:" + port, 200},
        {"/xml/03772_1.xml", "evil.example", 421},
        {"/en/towns/3772.htm", "evil.example:" + port, 421},
        {"/xml/03772_1.xml", "127.0.0.1:" + std::to_string(service.Port() % 60000 + 1), 421},
        {"/xml/03772_1.xml", "127.0.0.1:" + port + "x", 400},
        {"/xml/03772_1.xml", "", 400},
        {"http://feed2.nimbora.example/xml/03772_1.xml", "feed2.nimbora.example", 200},
        {"http://evil.example/en/towns/3772.htm", "evil.example", 421},
    };
    for (const Case& c : cases) {
        const std::string host = c.Host.empty() ? "" : "Host: " + c.Host + "\r\n";
        EXPECT_EQ(RawExchange(service.Port(), "GET " + c.Target + " HTTP/1.1\r\n" + host +
                                                  "Connection: close\r\n\r\n"),
                  std::vector<int>{c.Status})
            << c.Target << " " << c.Host;
    }
}

// One connection carries many requests; a client that holds a copy asks whether it still
// holds and gets 304; good answers say how long a cache may keep them, errors that they may not.
TEST(SamplesService, KeepsConnectionsAliveAndAnswersConditionalRequests) {
    FeedsService service(FEEDS_PROGRAM, kSamples);
    ASSERT_TRUE(service.Started()) << service.Errors();
    const HttpAnswer first = service.Get("/xml/03772_1.xml");
    ASSERT_EQ(first.Status, 200);
    const std::string tag = first.Header("ETag");
    ASSERT_FALSE(tag.empty()) << first.Head;
    EXPECT_EQ(first.Header("Vary"), "Accept-Language");
    EXPECT_TRUE(first.Header("Cache-Control").starts_with("max-age=")) << first.Head;
    EXPECT_EQ(service.Get("/xml/03772_1.xml").Header("ETag"), tag); // served from memory
    const HttpAnswer missing = service.Get("/xml/0404_1.xml");
    EXPECT_EQ(missing.Status, 404);
    EXPECT_EQ(missing.Header("Cache-Control"), "no-store");
    const HttpAnswer page = service.Get("/en/towns/3772.htm");
    EXPECT_NE(page.Header("Content-Security-Policy").find("default-src 'none'"), std::string::npos)
        << page.Head;

    const std::string host = "Host: 127.0.0.1:" + std::to_string(service.Port()) + "\r\n";
    const std::string since = "If-Modified-Since: " + first.Header("Last-Modified") + "\r\n";
    EXPECT_EQ(RawExchange(service.Port(), "GET /xml/03772_1.xml HTTP/1.1\r\n" + host + "\r\n" +
                                              "GET /xml/03772_1.xml HTTP/1.1\r\n" + host +
                                              "If-None-Match: " + tag + "\r\n\r\n" +
                                              "GET /xml/03772_1.xml HTTP/1.1\r\n" + host +
                                              "If-None-Match: \"other\"\r\n" + since + "\r\n" +
                                              "HEAD /xml/03772_1.xml HTTP/1.1\r\n" + host + since +
                                              "Connection: close\r\n\r\n"),
              (std::vector<int>{200, 304, 200, 304}));
}

TEST(SamplesService, HelpCreditsTheProvider) {
    const ProgramResult help = RunProgram({FEEDS_PROGRAM, "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find(
                  "Weather data by Open-Meteo (https://open-meteo.com/), licensed under CC BY 4.0"),
              std::string::npos)
        << help.Out;
    EXPECT_EQ(RunProgram({FEEDS_PROGRAM, "serve", "--bogus"}).Status, 2);
}

} // namespace
} // namespace nimbora::test
