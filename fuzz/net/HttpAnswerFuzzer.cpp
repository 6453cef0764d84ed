// HTTP answers as the download and the whole-feed rule see them: a loopback server inside
// the fuzzer writes the input, byte for byte, as its answer to every request (the plug-in
// talks to it as its proxy), and the town's feed is loaded through the cache as a refresh
// does. Whatever the answer, the text that comes back is the cached feed or a whole feed
// within the size bound, the cache file holds it, and nothing but the feed server is ever
// asked.

#include "forecast/ParseForecasts.h"
#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/CompleteFeed.h"
#include "net/CurlHttpClient.h"
#include "net/DownloadParams.h"
#include "net/FeedSize.h"
#include "net/LoadForecastXML.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::int32_t kTown = 12345;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "http fuzzer: %s\n", what);
        std::abort();
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers each connection's first request with the current answer, then closes it.
class AnswerServer {
public:
    AnswerServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        Check(listener_ >= 0 &&
                  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(listener_, 16) == 0 &&
                  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
              "cannot listen on loopback");
        port_ = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach(); // lives as long as the process
    }

    int Port() const { return port_; }
    void SetAnswer(std::string answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void Serve() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            // The request head, bounded.
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                head.append(buffer, static_cast<std::size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t n =
                    ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(client, SHUT_WR);
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

AnswerServer* server = nullptr;
nimbora::TDownloadParams params;
std::string cachePath;
const std::string kOldFeed = [] {
    // A whole feed that the reader takes, as an earlier refresh left it.
    std::string feed = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<NIMBORA><REPORT "
                       "type=\"frc3\"><TOWN index=\"12345\" sname=\"Old\" latitude=\"0\" "
                       "longitude=\"0\">";
    for (int i = 0; i < 4; ++i) {
        feed += "<FORECAST day=\"18\" month=\"12\" year=\"2026\" hour=\"" +
                std::to_string(3 + 6 * i) + "\" tod=\"" + std::to_string(i) +
                "\" predict=\"0\" weekday=\"6\"><PHENOMENA cloudiness=\"1\" "
                "precipitation=\"10\" rpower=\"0\" spower=\"0\"/><PRESSURE max=\"750\" "
                "min=\"748\"/><TEMPERATURE max=\"1\" min=\"-1\"/><WIND min=\"1\" max=\"3\" "
                "direction=\"2\"/><RELWET max=\"90\" min=\"80\"/><HEAT min=\"-3\" "
                "max=\"-1\"/></FORECAST>";
    }
    return feed + "</TOWN></REPORT></NIMBORA>\n";
}();

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace nimbora;
    char pattern[] = "/tmp/nimbora-http-fuzz-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "no temporary folder");
    ::setenv("temp", pattern, 1);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        ::unsetenv(name);
    }
    server = new AnswerServer;
    params.ProxyAddress = "127.0.0.1:" + std::to_string(server->Port());
    TTransferLimits limits;
    limits.ConnectTimeoutMs = 2000;
    limits.LowSpeedBytes = 1;
    limits.LowSpeedTimeS = 2;
    limits.TotalTimeoutMs = 4000;
    limits.MaxRedirects = 3;
    SetDefaultTransferLimits(limits);
    cachePath = CacheFileName(kTown);
    TForecasts check;
    Check(ParseForecasts(kOldFeed, 0, check), "the old feed does not parse");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    server->SetAnswer(answer);
    WriteCacheFile(cachePath, kOldFeed);

    const TForecastText result = LoadForecastXML(kTown, params, nullptr);
    Check(result.CacheProblem.empty(), "the cache could not be written");
    if (result.Text != kOldFeed) {
        // Only a whole feed within the bound replaces the old one, and it is kept.
        Check(result.Text.size() <= kMaxFeedBytes, "a feed past the bound came through");
        Check(IsCompleteFeed(result.Text), "a feed that is not whole came through");
        Check(answer.find(result.Text) != std::string::npos ||
                  answer.find("chunked") != std::string::npos ||
                  answer.find("Chunked") != std::string::npos ||
                  answer.find("CHUNKED") != std::string::npos ||
                  answer.find("ncoding") != std::string::npos,
              "the feed is not what the server sent");
        Check(ReadFile(cachePath) == result.Text, "the cache does not hold the feed");
    }
    TForecasts forecasts;
    Check(ParseForecasts(result.Text, result.Loaded, forecasts), "the text does not parse");
    return 0;
}
