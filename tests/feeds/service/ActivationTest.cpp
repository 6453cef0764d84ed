// The service started by its socket as systemd starts it (systemd-socket-activate passes
// the listening socket as fd 3 with LISTEN_FDS and LISTEN_PID), and its end when idle.

#include "tests/feeds/service/ProgramRun.h"
#include "tests/support/FeedsService.h"
#include "tests/support/Process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

constexpr const char* kActivate = "/usr/bin/systemd-socket-activate";

// A port that was free a moment ago.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The first answer once the socket takes connections; the connection starts the service.
HttpAnswer FirstAnswer(int port, const std::string& target) {
    HttpAnswer answer;
    for (int i = 0; i < 400 && answer.Status == 0; ++i) {
        answer = HttpGet(port, target);
        if (answer.Status == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return answer;
}

TEST(SocketActivation, TheServiceServesThePassedSocketAndEndsWhenIdle) {
    const int port = FreePort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    Process activator(
        {kActivate,
         {"-l", listen, FEEDS_PROGRAM, "serve", "--source", "samples", "--idle-exit", "1"}});

    const HttpAnswer first = FirstAnswer(port, "http://feed2.nimbora.example/xml/03772_1.xml");
    EXPECT_EQ(first.Status, 200);
    EXPECT_TRUE(first.Body.starts_with("<?xml"));
    // The service tells the port of the socket it was given.
    ASSERT_TRUE(activator.WaitForOutput(Stream::Out, "\n", std::chrono::seconds(10)));
    const std::string out = activator.Out();
    EXPECT_EQ(out.substr(0, out.find('\n')), std::to_string(port));
    EXPECT_EQ(HttpGet(port, "/xml/0404_1.xml").Status, 404);

    // Idle for a second: it ends by itself, successfully.
    ASSERT_TRUE(activator.AwaitEnd(std::chrono::seconds(10))) << "still running";
    EXPECT_EQ(activator.TermSignal(), 0);
    EXPECT_EQ(activator.Status(), 0);
}

TEST(SocketActivation, MoreThanOneSocketIsRefused) {
    const std::string a = "127.0.0.1:" + std::to_string(FreePort());
    const std::string b = "127.0.0.1:" + std::to_string(FreePort());
    // The service starts on the first connection: one knock once the socket listens.
    std::thread knock([&] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(std::stoi(a.substr(10))));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 400; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
            close(fd);
            if (connected) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const ProgramResult result =
        RunProgram({kActivate, "-l", a, "-l", b, FEEDS_PROGRAM, "serve", "--source", "samples"});
    knock.join();
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Err.find("passed 2 sockets"), std::string::npos) << result.Err;
}

} // namespace
} // namespace nimbora::test
