// Whose feed service answers on loopback: the owner of the listening socket as /proc/net/tcp
// names it, read from texts of the kernel's format; this process's own real listener, as
// /proc/net/tcp and the kernel's socket diagnostics both give it; and a listener of another
// ordinary user, whose forged feed is never asked for.

#include "net/ServiceOwner.h"
#include "net/LoadForecastXML.h"
#include "tests/net/CacheFixture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbora {
namespace {

// Port 47211 is B86B; 127.0.0.1 is 0100007F.
const std::string kHead = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                          "retrnsmt   uid  timeout inode\n";
// Builds one table row in which only the local address, the state and the owner vary. State 0A is
// a listening socket and 01 an established connection; the address is hexadecimal and the uid
// decimal.
std::string Line(const std::string& local, const char* state, int uid) {
    return "   0: " + local + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000 " + std::to_string(uid) +
           "        0 3172 1 0000000061e93188 100 0 0 10 0\n";
}

// Runs the owner check on made-up tables, so no socket or second account is needed. The refused
// owners are 1001, 1234 and 60000; root, 999, 61184, 65534 and the caller's own uid pass.
TEST(ServiceOwner, OnlyAnotherOrdinaryUsersLoopbackListenerIsRefused) {
    // Passed in explicitly, so the outcome does not depend on the account that runs the test.
    constexpr std::uint32_t kSelf = 1000;
    const struct {
        const char* name;
        std::string table;
        const char* address;
        bool refused;
    } cases[] = {
        {"another user's listener", Line("0100007F:B86B", "0A", 1001), "127.0.0.1:47211", true},
        {"through localhost", Line("0100007F:B86B", "0A", 1001), "localhost:47211", true},
        {"on any address", Line("00000000:B86B", "0A", 60000), "127.0.0.1:47211", true},
        {"on any IPv6 address", Line("00000000000000000000000000000000:B86B", "0A", 1001),
         "[::1]:47211", true},
        {"on ::1", Line("00000000000000000000000001000000:B86B", "0A", 1001), "[::1]:47211", true},
        {"one of two on the port",
         Line("0100007F:B86B", "0A", 0) + Line("00000000:B86B", "0A", 1234), "127.0.0.1:47211",
         true},
        {"our own", Line("0100007F:B86B", "0A", 1000), "127.0.0.1:47211", false},
        {"root's", Line("0100007F:B86B", "0A", 0), "127.0.0.1:47211", false},
        {"a system user's", Line("0100007F:B86B", "0A", 999), "127.0.0.1:47211", false},
        {"a dynamic service user's", Line("0100007F:B86B", "0A", 61184), "127.0.0.1:47211", false},
        {"nobody's", Line("0100007F:B86B", "0A", 65534), "127.0.0.1:47211", false},
        {"another port", Line("0100007F:B86C", "0A", 1001), "127.0.0.1:47211", false},
        {"a connection, no listener", Line("0100007F:B86B", "01", 1001), "127.0.0.1:47211", false},
        {"another address only", Line("0501A8C0:B86B", "0A", 1001), "127.0.0.1:47211", false},
        {"a proxy that is not on loopback", Line("00000000:B86B", "0A", 1001),
         "proxy.example:47211", false},
        {"no proxy", Line("00000000:B86B", "0A", 1001), "", false},
        {"a damaged table", "garbage\n0: zz:zz 00 0A\n", "127.0.0.1:47211", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The heading line goes in front of every table, as in the real file. An empty reason
        // means no objection.
        const std::string reason = ForeignServiceReason(c.address, {kHead + c.table}, kSelf);
        EXPECT_EQ(!reason.empty(), c.refused) << reason;
        if (c.refused) {
            EXPECT_NE(reason.find("belongs to another user (uid "), std::string::npos) << reason;
        }
    }
    // An address without a port counts as 1080. Ports outside 1 to 65535, hosts that are not
    // loopback and stray text after the closing bracket give no port at all; a scheme and a
    // trailing slash are tolerated.
    const std::pair<const char*, std::optional<int>> ports[] = {
        {"127.0.0.1:47211", 47211},
        {"http://localhost:8080/", 8080},
        {"[::1]", 1080},
        {"127.0.0.1", 1080},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:99999", std::nullopt},
        {"10.0.0.1:80", std::nullopt},
        {"[::1]x", std::nullopt},
    };
    for (const auto& [address, port] : ports) {
        EXPECT_EQ(LoopbackProxyPort(address), port) << address;
    }
}

// A listener of the test's own on an ephemeral loopback port.
struct OwnListener {
    // The port in the address is left at 0, so the kernel picks a free one and getsockname reads
    // it back. If any step fails, port stays 0, which the test checks before going on.
    OwnListener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, 8) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    // Closing the socket ends the listening, which the last part of the next test relies on.
    ~OwnListener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

// Checks the parser against a table the running kernel wrote, then the lookup that takes only a
// port, and expects the same single owner from both.
TEST(ServiceOwner, TheProcessesOwnListenerIsFoundAndTrusted) {
    const OwnListener listener;
    ASSERT_GT(listener.port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(listener.port);
    // Opened after the listener exists, since the table shows the sockets of the moment it is
    // read.
    std::ifstream file("/proc/net/tcp");
    const std::string table((std::istreambuf_iterator<char>(file)), {});
    // The socket belongs to the effective user of the process that made it.
    const std::vector<std::uint32_t> self{static_cast<std::uint32_t>(geteuid())};
    EXPECT_EQ(LoopbackListenerOwners(table, listener.port), self);
    EXPECT_EQ(LoopbackListenerOwners(listener.port), std::optional(self));
    EXPECT_EQ(ForeignServiceReason(address), "");
    // A port nobody listens on any longer has no owner.
    int closedPort = 0;
    {
        // Lives only to the end of this block, so the port number outlasts its listener.
        const OwnListener gone;
        closedPort = gone.port;
    }
    // An empty list inside a filled optional: the lookup worked and found nobody, which is a
    // different answer from nullopt.
    EXPECT_EQ(LoopbackListenerOwners(closedPort), std::optional(std::vector<std::uint32_t>{}));
}

class ForeignService : public CacheTest {};

// Another account listens first on the service's address and serves forged weather: the
// download never asks it, says why, and the last good feed stays. Needs root to be another
// user.
TEST_F(ForeignService, AnotherUsersListenerGetsNoRequestAndTheLastFeedStays) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can listen as another user";
    }
    // A complete feed is planted as the cached copy, so there is something to fall back on; the
    // path is kept to compare the file afterwards.
    const std::string kept = PlantOldFeed("12345.xml", SampleFeed());
    // Two pipes keep the processes in step: the child sends its port through report, and the
    // parent tells it through go that the download is over.
    int report[2], go[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child gives up its group before its user, because after setuid it would no longer have
    // the right to change the group. It leaves through _exit, so the test program's exit handlers
    // do not run a second time. Codes 2 to 5 name the setup step that failed, 1 means somebody
    // connected and 0 nobody did.
    if (child == 0) {
        // Only calls that are safe after fork in a process with threads.
        if (::setgid(1001) != 0 || ::setuid(1001) != 0) {
            ::_exit(2);
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::_exit(3);
        }
        const std::uint16_t port = ntohs(address.sin_port);
        if (::write(report[1], &port, sizeof port) != sizeof port) {
            ::_exit(4);
        }
        // Blocks until the parent has finished its download. Any connection would be in the queue
        // by then, so the poll below needs no waiting time.
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) {
            ::_exit(5);
        }
        // Was anyone connected? A handshake completes in the queue without an accept.
        pollfd waiting{fd, POLLIN, 0};
        ::_exit(::poll(&waiting, 1, 0) > 0 ? 1 : 0);
    }
    std::uint16_t port = 0;
    // Returns only once the child is listening, so the download cannot run before the foreign
    // service is there.
    ASSERT_EQ(::read(report[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    TDownloadParams params;
    // The child's listener is given as the proxy, the address whose owner is checked before a
    // download.
    params.ProxyAddress = "127.0.0.1:" + std::to_string(port);
    const TForecastText result = LoadForecastXML(12345, params);
    EXPECT_NE(result.ServiceProblem.find("belongs to another user (uid 1001)"), std::string::npos)
        << result.ServiceProblem;
    // The text comes from the planted copy, and the file itself must be unchanged too.
    EXPECT_EQ(result.Text, SampleFeed());
    EXPECT_EQ(ReadFile(kept), SampleFeed());
    // Must come after the download; sent earlier, the child could look at its queue too soon and
    // report 0 wrongly.
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the forged service was asked (1) or failed to start";
    for (int fd : {report[0], report[1], go[0], go[1]}) {
        ::close(fd);
    }
}

} // namespace
} // namespace nimbora
