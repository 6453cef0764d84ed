// The feed service under load beside nginx serving the same bytes, on this machine in one
// run (both from bench/setup's packages: nginx, wrk). The service runs against the fake
// provider with a town's feed and detail page made once; nginx (one worker, as the service
// has one event thread) serves those bytes as files. For the feed and the page, at 200 and
// 1000 clients, with and without keep-alive, wrk gives each its good answers per second,
// its refusals (errors and non-2xx) and its 99th percentile; the ratio to nginx is printed.
// Then, with 1000 half-open connections and 20 slow provider calls in flight, the cached
// page's latency. Run by hand: build/release/bench/feeds/bench_serve [SECONDS]. Targets:
// at least 0.5x nginx, no refusals, p99 under 50 ms; the half-open case under 100 ms.

#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/Process.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <regex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace nimbora::test;
using Clock = std::chrono::steady_clock;

// What one wrk run reported. P99Ms stays at -1 when the report holds no 99% line.
struct Load {
    double Rate = 0;   // good answers per second
    long Refusals = 0; // socket errors and non-2xx answers
    double P99Ms = -1;
};

// Turns a figure of wrk's into milliseconds: "850" with "us" gives 0.85, "1.5" with "s" gives
// 1500, and "ms" passes unchanged.
double Milliseconds(const std::string& number, const std::string& unit) {
    const double value = std::atof(number.c_str());
    return unit == "us" ? value / 1000 : unit == "s" ? value * 1000 : value;
}

// One wrk run against the address; wrk's own report read.
Load RunWrk(const std::string& url, int clients, bool keepAlive, int seconds) {
    // The clients are shared out among wrk's four threads. --latency is needed for the percentile
    // table, from which the 99% line is read below.
    std::vector<std::string> args = {
        "-t4", "-c" + std::to_string(clients), "-d" + std::to_string(seconds) + "s", "--latency",
        "-H",  "Accept-Language: en"};
    // wrk keeps connections open by itself, so only the other case needs a header.
    if (!keepAlive) {
        args.insert(args.end(), {"-H", "Connection: close"});
    }
    args.push_back(url);
    ProcessLaunch launch{"wrk", args};
    launch.SearchPath = true;
    Process wrk(launch);
    // The wait outlasts the run by a minute, so that wrk can finish its last requests and print
    // its report.
    wrk.Wait(std::chrono::seconds(seconds + 60));
    const std::string out = wrk.Out();
    Load load;
    std::smatch match;
    long requests = 0;
    // "50000 requests in 5.00s" gives 50000 requests over 5 seconds, a rate of 10000. The lower
    // bound of a millisecond prevents a division by zero.
    if (std::regex_search(out, match, std::regex(R"((\d+) requests in ([\d.]+)(\w+))"))) {
        requests = std::atol(match[1].str().c_str());
        const double time = Milliseconds(match[2], match[3]) / 1000;
        load.Rate = requests / std::max(time, 0.001);
    }
    // wrk prints this line and the socket error line only when there is something to count;
    // without them Refusals stays 0.
    if (std::regex_search(out, match, std::regex(R"(Non-2xx or 3xx responses: (\d+))"))) {
        load.Refusals += std::atol(match[1].str().c_str());
    }
    if (std::regex_search(out, match,
                          std::regex(R"(connect (\d+), read (\d+), write (\d+), timeout (\d+))"))) {
        for (int i = 1; i <= 4; ++i) {
            load.Refusals += std::atol(match[i].str().c_str());
        }
    }
    // The rate so far counts refused answers too, so it is cut by their share: 10000 per second
    // with 500 refusals in 50000 requests leaves 9900. Socket errors can outnumber the completed
    // requests, hence the floor of 0.
    if (requests > 0) {
        load.Rate *= std::max(0.0, 1.0 - static_cast<double>(load.Refusals) / requests);
    }
    if (std::regex_search(out, match, std::regex(R"(99%\s+([\d.]+)(us|ms|s))"))) {
        load.P99Ms = Milliseconds(match[1], match[2]);
    }
    return load;
}

// Opens a connection and sends a request that breaks off inside its Host header, so the service
// has to wait for the rest. The caller owns the returned descriptor and closes it; -1 means that
// the connection failed.
int HalfOpen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    const std::string start = "GET /en/towns/2950159.htm HTTP/1.1\r\nHost: 127.0.0.1:";
    // MSG_NOSIGNAL keeps a connection already closed by the service from ending the benchmark with
    // SIGPIPE.
    send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    return fd;
}

// Binds to port 0, so that the kernel chooses an unused port, and reads back which one it was. The
// socket is closed again because nginx has to bind the port itself. Returns -1 when either step
// fails.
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

// Creates the missing folders first. The temporary stream closes at the end of its statement, so
// the bytes are written out before the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    // Seconds per wrk run, at least 1. Two paths, two client counts, keep-alive on and off, and
    // two servers make 16 runs, so the default of 5 takes about 80 seconds.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A thousand clients need as many descriptors at both ends. Child processes inherit this
    // limit, so it has to be raised before the service, nginx and wrk start; it cannot go past the
    // hard limit.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
    setrlimit(RLIMIT_NOFILE, &limit);

    TempFolder folder(TempFolder::Temp::Leave);
    FakeWeatherProvider fake;
    fake.AddTown(Berlin());
    // Twenty more towns, each with its own id, name and latitude (0.1 to 2 degrees added). Their
    // feeds are not requested until the provider has been slowed down, near the end.
    for (int i = 0; i < 20; ++i) {
        FakeTown town = Berlin();
        town.Id = 3000000 + i;
        town.Names = {{"en", "Slowtown " + std::to_string(i)}};
        town.Latitude += 0.1 * (i + 1);
        fake.AddTown(town);
    }
    FeedsService service(FEEDS_PROGRAM, ProviderArguments(fake, folder.File("cache"), 30));
    if (!service.Started()) {
        std::cerr << "bench_serve: the service did not start: " << service.Errors() << "\n";
        return 1;
    }
    const std::string feedPath = "/xml/2950159_1.xml";
    const std::string pagePath = "/en/towns/2950159.htm";
    // These requests make the feed and the page once; the bodies are also what nginx will serve,
    // so both servers send the same content.
    const HttpAnswer feed = service.Get(feedPath, {"Accept-Language: en"});
    const HttpAnswer page = service.Get(pagePath);
    if (feed.Status != 200 || page.Status != 200) {
        std::cerr << "bench_serve: no feed or page to serve\n";
        return 1;
    }

    // nginx serves the same bytes from files.
    const std::string root = folder.File("www");
    // The files lie under the root at the service's own paths, so one path works for both servers.
    WriteFile(root + feedPath, feed.Body);
    WriteFile(root + pagePath, page.Body);
    // The execute bit is what lets another user enter the folders on the way to a file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::filesystem::permissions(
            entry.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
            std::filesystem::perm_options::add);
    }
    // nginx's worker drops root for an unprivileged user that must read the files.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    const int nginxPort = FreePort();
    std::filesystem::create_directories(folder.File("nginx"));
    // The stream is a temporary, so the file is complete before nginx starts and reads it. The
    // high keepalive_requests stops nginx from closing busy connections during a run, and
    // worker_connections leaves ample room for 1000 clients.
    std::ofstream(folder.File("nginx/nginx.conf"))
        << "worker_processes 1;\nerror_log " << folder.File("nginx/error.log") << ";\n"
        << "pid " << folder.File("nginx/nginx.pid") << ";\n"
        << "events { worker_connections 8192; }\n"
        << "http { access_log off; keepalive_requests 1000000;\n"
        << "  types { text/xml xml; text/html htm; }\n"
        << "  client_body_temp_path " << folder.File("nginx") << ";\n"
        << "  server { listen 127.0.0.1:" << nginxPort << "; root " << root << "; } }\n";
    // With "daemon off" nginx stays in the foreground, so the process started here is the master
    // that gets SIGTERM at the end.
    ProcessLaunch nginxLaunch{
        "nginx",
        {"-c", folder.File("nginx/nginx.conf"), "-p", folder.File("nginx"), "-g", "daemon off;"}};
    nginxLaunch.SearchPath = true;
    Process nginx(nginxLaunch);
    bool listening = false;
    // Tries every 10 ms, 500 times at most, and gives up early if nginx exits, for example over a
    // bad configuration.
    for (int i = 0; i < 500 && !listening && nginx.Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        listening = HttpGet(nginxPort, feedPath).Status == 200;
    }
    if (!listening) {
        std::cerr << "bench_serve: nginx does not serve (is bench/setup done?): " << nginx.Err()
                  << "\n";
        return 1;
    }

    std::printf("%-5s %7s %-10s %12s %12s %7s %9s %9s %9s\n", "what", "clients", "keep-alive",
                "service/s", "nginx/s", "ratio", "refusals", "p99 ms", "nginx p99");
    for (const auto& [name, path] : {std::pair{"feed", feedPath}, std::pair{"page", pagePath}}) {
        for (int clients : {200, 1000}) {
            for (bool keepAlive : {true, false}) {
                // The two servers are loaded one after the other, so neither takes processor time
                // from the other's wrk run.
                const Load ours =
                    RunWrk("http://127.0.0.1:" + std::to_string(service.Port()) + path, clients,
                           keepAlive, seconds);
                const Load peer = RunWrk("http://127.0.0.1:" + std::to_string(nginxPort) + path,
                                         clients, keepAlive, seconds);
                // The refusals shown are the service's alone. The ratio is printed as 0 when nginx
                // gave no good answers.
                std::printf("%-5s %7d %-10s %12.0f %12.0f %7.2f %9ld %9.2f %9.2f\n", name, clients,
                            keepAlive ? "yes" : "no", ours.Rate, peer.Rate,
                            peer.Rate > 0 ? ours.Rate / peer.Rate : 0.0, ours.Refusals, ours.P99Ms,
                            peer.P99Ms);
                // Shows each row as soon as it is measured, even when the output goes to a pipe.
                std::fflush(stdout);
            }
        }
    }

    // A crowd that holds connections and provider calls.
    fake.SetDelay(std::chrono::seconds(25));
    // Each Get blocks until its answer comes, so every slow call needs a thread of its own.
    std::vector<std::thread> slow;
    for (int i = 0; i < 20; ++i) {
        slow.emplace_back(
            [&, i] { service.Get("/xml/" + std::to_string(3000000 + i) + "_1.xml"); });
    }
    // Failed connections are left out, so the count printed later is of those really held.
    std::vector<int> halfOpen;
    for (int i = 0; i < 1000; ++i) {
        if (const int fd = HalfOpen(service.Port()); fd >= 0) {
            halfOpen.push_back(fd);
        }
    }
    // Gives the slow requests time to reach the provider before the timing starts; its delay of 25
    // seconds is meant to outlast the 50 requests below.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> latencies;
    int good = 0;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        good += service.Get(pagePath).Status == 200;
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Sorting puts the worst latency last; of 50 values, index 25 is taken as the median, the
    // upper of the two middle ones.
    std::sort(latencies.begin(), latencies.end());
    std::printf("\nwith %zu half-open connections and 20 slow provider calls: cached page "
                "%d/50 good, median %.2f ms, worst %.2f ms (target < 100 ms)\n",
                halfOpen.size(), good, latencies[latencies.size() / 2], latencies.back());
    for (int fd : halfOpen) {
        close(fd);
    }
    // Stopped before the joins, because the threads may still be waiting in Get for answers that
    // the provider holds back.
    service.Stop();
    for (std::thread& thread : slow) {
        thread.join();
    }
    nginx.Signal(SIGTERM);
    nginx.Wait(std::chrono::seconds(5));
    // Comes last, since the service's cache and nginx's files lie in this folder.
    std::filesystem::remove_all(folder.Path());
    return 0;
}
