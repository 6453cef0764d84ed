/*
 * Runs a private Squid for the length of one object's life. The constructor takes a port the
 * kernel has just given out, writes a configuration into the object's folder, launches Squid and
 * polls the port until a connection succeeds. The port is stored only at that point, so any
 * earlier end leaves it at -1 and the object counts as not started. The destructor stops the
 * process, and the log can be read in between.
 */
#include "tests/feeds/office/SquidProxy.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

// Binds to port 0, which makes the kernel choose an unused port, and reads the choice back with
// getsockname. The socket is closed again so that Squid can bind the number itself. Gives -1 when
// a call fails.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

// Tells whether something listens on the loopback port by making one real connection and dropping
// it.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    close(fd);
    return connected;
}

} // namespace

SquidProxy::SquidProxy(int servicePort) {
    const int port = FreePort();
    const std::string dir = folder_.Path();
    // Run as root, Squid works as an unprivileged user that must reach its folder.
    if (geteuid() == 0) {
        chmod(dir.c_str(), 0777);
    }
    std::ofstream config(folder_.File("squid.conf"));
    config << "http_port 127.0.0.1:" << port << "\n"
           << "pid_filename " << dir << "/squid.pid\n"
           << "cache_log " << dir << "/cache.log\n"
           << "access_log stdio:" << dir << "/access.log\n"
           << "coredump_dir " << dir << "\n"
           << (geteuid() == 0 ? "cache_effective_user proxy\n" : "") << "cache_mem 16 MB\n"
           << "maximum_object_size_in_memory 1 MB\n"
           // The service is the parent of every request, as in an office.
           << "cache_peer 127.0.0.1 parent " << servicePort
           << " 0 no-query no-digest no-netdb-exchange\n"
           << "never_direct allow all\n"
           // No collapsed_forwarding: with Vary, Squid 5.7 then drops one language's copy
           // for the other's ("Vary object loop"); the service shares provider calls itself.
           << "http_access allow localhost\n"
           << "http_access deny all\n"
           << "pinger_enable off\n"
           << "netdb_filename none\n"
           << "dns_nameservers 127.0.0.1\n"
           << "shutdown_lifetime 0 seconds\n"
           << "logfile_rotate 0\n";
    // The stream would otherwise stay open until the constructor ends, and Squid could read a file
    // whose last lines are still in the buffer.
    config.close();
    try {
        // With -N Squid stays in the foreground instead of turning into a daemon, so the process
        // held here is the one that Running, Signal and Wait act on.
        process_ = std::make_unique<Process>(
            ProcessLaunch{"/usr/sbin/squid", {"-N", "-f", folder_.File("squid.conf")}});
    } catch (const std::runtime_error&) {
        // process_ stays null here, which the destructor and Log check for.
        return;
    }
    // At most 1000 tries with 10 ms between them, so about 10 s; a Squid that exits early, for
    // instance over its configuration, ends the wait at once.
    for (int i = 0; i < 1000 && process_->Running(); ++i) {
        if (Accepts(port)) {
            port_ = port;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The body runs before the members are destroyed, so folder_ still exists while Squid shuts down.
SquidProxy::~SquidProxy() {
    if (process_) {
        process_->Signal(SIGTERM);
        process_->Wait(std::chrono::seconds(10));
    }
}

std::string SquidProxy::Log() const {
    std::ifstream log(folder_.File("cache.log"));
    std::stringstream text;
    text << log.rdbuf() << (process_ ? process_->Err() : "");
    return text.str();
}

} // namespace nimbora::test
