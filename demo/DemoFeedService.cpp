// nimbora-demo-feeds: a feed service for the demo, on 127.0.0.1 only. It answers as a proxy
// does (an absolute address in the request line, any host) and as a plain server (a path),
// with the sample feeds of a few towns re-dated to today (see DemoTowns.h); other addresses
// and the failing town get 404.
//
//   nimbora-demo-feeds [--port N] [--port-file FILE] [--samples DIR] [--verbose]
//
// It listens on port N (0, the default: a free port), prints the port on a line of its own
// and writes it to FILE when asked. It ends on SIGTERM or SIGINT, and when the process that
// started it ends.

#include "demo/DemoTowns.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    int port = 0;
    std::string portFile;
    std::string samples = NIMBORA_SAMPLES_DIR;
    bool verbose = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            try {
                options.port = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                return false;
            }
            if (options.port < 0 || options.port > 65535) {
                return false;
            }
        } else if (arg == "--port-file" && hasValue) {
            options.portFile = argv[++i];
        } else if (arg == "--samples" && hasValue) {
            options.samples = argv[++i];
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: nimbora-demo-feeds [--port N] [--port-file FILE] [--samples DIR] "
                     "[--verbose]\n";
        return 2;
    }
    // Ends with its parent; the signal is handled like any SIGTERM below.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        return 0; // the parent ended before the request took effect
    }
    // The signals wait for the watcher thread; every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    server.set_tcp_nodelay(true);
    // Reuse of an address in TIME_WAIT, but never a port shared with a running listener.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        const std::optional<int> town = nimbora::demo::TownIdOfAddress(request.path);
        const std::optional<std::string> feed =
            town ? nimbora::demo::DemoFeed(*town, options.samples, nimbora::demo::Today())
                 : std::nullopt;
        if (feed) {
            response.set_content(*feed, "text/xml; charset=windows-1251");
        } else {
            response.status = 404;
            response.set_content("no such feed\n", "text/plain");
        }
        if (options.verbose) {
            std::cerr << "nimbora-demo-feeds: " << request.path << " " << (feed ? 200 : 404)
                      << std::endl;
        }
    });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "nimbora-demo-feeds: cannot listen on 127.0.0.1:" << options.port
                  << " (is the port taken?)\n";
        return 1;
    }
    if (!options.portFile.empty()) {
        // Written whole under another name first, so that a reader never sees half a number.
        const std::string temporary = options.portFile + ".part";
        std::ofstream(temporary) << port << "\n";
        if (std::rename(temporary.c_str(), options.portFile.c_str()) != 0) {
            std::cerr << "nimbora-demo-feeds: cannot write " << options.portFile << "\n";
            return 1;
        }
    }
    std::cout << port << std::endl;

    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.listen_after_bind();
    // Ended by something other than a signal: wake the watcher so that it can be joined.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return 0;
}
