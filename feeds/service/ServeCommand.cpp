#include "feeds/service/ServeCommand.h"

#include "feeds/directory/CacheFolder.h"
#include "feeds/front/FeedFront.h"
#include "feeds/front/HttpServer.h"
#include "feeds/front/ListenSocket.h"
#include "feeds/front/ProviderSource.h"
#include "feeds/front/SamplesSource.h"
#include "feeds/metno/MetNorwayProvider.h"
#include "feeds/openmeteo/OpenMeteoProvider.h"

#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <ifaddrs.h>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace nimbora::feeds {
namespace {

bool WritePortFile(const std::string& path, int port) {
    // Written whole under another name first, so that a reader never sees half a number.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary);
        out << port << "\n";
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The names a LAN's clients reach this host by when the service listens on every address
// (0.0.0.0, [::]): the addresses of its interfaces and its host name.
std::vector<std::string> NamesOfThisHost() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            char text[INET6_ADDRSTRLEN] = "";
            if (entry->ifa_addr == nullptr) {
                continue;
            }
            if (entry->ifa_addr->sa_family == AF_INET &&
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr,
                          text, sizeof text) != nullptr) {
                names.emplace_back(text);
            } else if (entry->ifa_addr->sa_family == AF_INET6 &&
                       inet_ntop(AF_INET6,
                                 &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr,
                                 text, sizeof text) != nullptr) {
                names.push_back("[" + Lower(text) + "]");
            }
        }
        freeifaddrs(list);
    }
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        names.push_back(Lower(host));
    }
    return names;
}

} // namespace

int RunServe(const ServeOptions& options) {
    // The stop signals are blocked before any thread starts (the background refresh starts
    // with the source): a thread that had them open would let SIGTERM end the process at
    // once, without its orderly stop. The server reads them from a descriptor.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Ends with the process that started it (a script, a test), unless told to outlive it;
    // SIGTERM is handled below.
    if (!options.OutliveParent) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            return 0; // the parent ended before the request took effect
        }
    }
    std::signal(SIGPIPE, SIG_IGN);

    const base::Result<std::optional<int>> passed = InheritedSocket(!options.Allow);
    if (!passed) {
        std::cerr << "nimbora-feeds: " << passed.Error() << "\n";
        return 1;
    }
    const bool inherited = passed.Value().has_value();
    int socket = passed.Value().value_or(-1);
    if (!inherited) {
        const base::Result<int> listening = ListenOn(options.Host, options.Port);
        if (!listening) {
            std::cerr << "nimbora-feeds: cannot listen on " << options.Host << ":" << options.Port
                      << ": " << listening.Error() << " (is the port taken?)\n";
            return 1;
        }
        socket = listening.Value();
    }
    const int port = PortOfSocket(socket);
    if (!options.PortFile.empty() && !WritePortFile(options.PortFile, port)) {
        std::cerr << "nimbora-feeds: cannot write " << options.PortFile << "\n";
        return 1;
    }
    std::cout << port << std::endl;

    std::unique_ptr<CacheFolder> folder;
    std::unique_ptr<WeatherProvider> provider;
    std::unique_ptr<FeedSource> source;
    if (options.Source == "samples") {
        source = std::make_unique<SamplesSource>(
            options.SamplesDir.empty() ? std::string(NIMBORA_SAMPLES_DIR) : options.SamplesDir);
    } else {
        folder = std::make_unique<CacheFolder>(options.CacheDir.empty() ? CacheFolder::DefaultPath()
                                                                        : options.CacheDir);
        if (!folder->Usable()) {
            std::cerr << "nimbora-feeds: " << folder->Problem()
                      << "; towns and forecasts are kept in memory only\n";
        }
        FetchLimits limits;
        limits.Total = std::chrono::seconds(options.ProviderTimeout);
        limits.Connect = std::min(limits.Connect, limits.Total);
        const OpenMeteoAddresses openMeteo = options.ApiBase.empty()
                                                 ? OpenMeteoAddresses{}
                                                 : OpenMeteoAddresses::At(options.ApiBase);
        if (options.Source == "met-norway") {
            provider = std::make_unique<MetNorwayProvider>(
                options.ApiBase.empty() ? "https://api.met.no" : options.ApiBase, openMeteo,
                limits);
        } else {
            provider = std::make_unique<OpenMeteoProvider>(openMeteo, limits);
        }
        source = std::make_unique<ProviderSource>(*provider, *folder);
    }
    FeedFront front(*source);
    ServerOptions server;
    server.IdleExit = std::chrono::seconds(options.IdleExit.value_or(inherited ? 600 : 0));
    server.Verbose = options.Verbose;
    server.Clients = options.Allow;
    if (options.Host == "0.0.0.0" || options.Host == "[::]") {
        server.HostNames = NamesOfThisHost();
    } else if (options.Host != "127.0.0.1" && options.Host != "[::1]") {
        server.HostNames.push_back(Lower(options.Host)); // the address the LAN's clients name
    }
    return Serve(socket, front, server);
}

} // namespace nimbora::feeds
