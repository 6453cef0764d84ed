// Requests to the feed service as a client sends them, any bytes read as a head (request
// line and headers): the host check, the conditional requests and the service's routes on
// the sample feeds, from memory and made anew. Nothing reads out of bounds; a feed address
// gets its feed or 404, anything else an answer of the service's few kinds; an answer from
// memory is the one made anew.

#include "feeds/front/FeedFront.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HostCheck.h"
#include "feeds/front/HttpCaching.h"
#include "feeds/front/SamplesSource.h"
#include "feeds/front/TownSearch.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

nimbora::feeds::SamplesSource* source = nullptr;
nimbora::feeds::FeedFront* front = nullptr;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "request fuzzer: %s\n", what);
        std::abort();
    }
}

// "METHOD TARGET VERSION" and "Name: value" lines, as loosely as bytes allow.
nimbora::feeds::HttpRequest ReadRequest(std::string_view text) {
    nimbora::feeds::HttpRequest request;
    std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t first = line.find(' ');
    request.Method = std::string(line.substr(0, first));
    if (first != std::string_view::npos) {
        const std::string_view rest = line.substr(first + 1);
        request.Target = std::string(rest.substr(0, rest.find(' ')));
    }
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        end = text.find('\n', start);
        const std::string_view header = text.substr(start, end - start);
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string name(header.substr(0, colon));
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.back() == '\r')) {
            value = value.front() == ' ' ? value.substr(1) : value.substr(0, value.size() - 1);
        }
        request.Headers.emplace_back(std::move(name), std::string(value));
    }
    return request;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace nimbora::feeds;
    source = new SamplesSource(NIMBORA_SAMPLES_DIR);
    // A fixed time: 18 December 2026, noon UTC.
    front = new FeedFront(*source, [] { return std::int64_t{1797595200}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora::feeds;
    if (size > 64 * 1024) {
        return 0; // beyond what the server lets through
    }
    const HttpRequest request =
        ReadRequest(std::string_view(reinterpret_cast<const char*>(data), size));
    const int host = CheckHost(request, HostPolicy{47211});
    Check(host == 0 || host == 400 || host == 421, "a host check of an unknown kind");

    const HttpResponse answer = front->Answer(request);
    const SharedResponse memory = front->AnswerFromMemory(request);
    Check(!answer.ContentType.empty(), "an answer without its kind");
    Check(!memory || (memory->Status == answer.Status && memory->Body == answer.Body),
          "an answer from memory that is not the one made");
    const FeedTown town = FeedTownOfPath(TargetPath(request.Target));
    if ((request.Method == "GET" || request.Method == "HEAD") && town.IsFeed && town.Id > 0) {
        Check(answer.Status == 200 || answer.Status == 404, "a feed request answered otherwise");
        Check(answer.Status != 200 || answer.Body.starts_with("<?xml"), "a feed that is no feed");
    } else {
        // The town search refuses a query it cannot take (empty, too long, controls).
        const bool refusedSearch =
            TargetPath(request.Target) == kSearchPath && answer.Status == 400;
        Check(answer.Status == 200 || answer.Status == 404 || answer.Status == 405 || refusedSearch,
              "an answer of an unknown kind");
    }
    if (IsNotModified(request, answer)) {
        const HttpResponse unchanged = NotModifiedAnswer(answer);
        Check(unchanged.Status == 304 && unchanged.Body.empty(), "a 304 with a body");
    }
    return 0;
}
