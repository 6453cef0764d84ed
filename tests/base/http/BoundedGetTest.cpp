// The bounded GET against a loopback server that misbehaves on purpose: answers that drip,
// stall, never end or grow past the bound; redirects followed only when allowed, and only to
// http; a stop from another thread; the request's lines as given. Each with both clients: the
// plain one, which BoundedGet takes for these loopback addresses, and libcurl; then which
// requests the plain client takes, and what it hands to libcurl.

#include "base/http/BoundedGet.h"
#include "base/http/CurlGet.h"
#include "base/http/HopAnswer.h"
#include "base/http/PlainGet.h"
#include "tests/support/FeedServer.h"
#include "tests/support/LoopbackOnly.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>

namespace nimbora::base {
namespace {

using namespace std::chrono_literals;
using test::FeedAnswer;
using Outcome = HopAnswer::Outcome;

// BoundedGet's result in the form of one client's hop, so that one table reads both.
HopAnswer ThroughBoundedGet(const GetRequest& request, const GetLimits& limits,
                            const GetStop* stop = nullptr) {
    const GetResult result = BoundedGet(request, limits, stop);
    HopAnswer hop;
    if (result) {
        static_cast<GetAnswer&>(hop) = result.Value();
        hop.Result = Outcome::Ok;
        return hop;
    }
    static_cast<GetAnswer&>(hop) = result.Kind().Partial;
    hop.Error = result.Error();
    switch (result.Kind().Why) {
    case GetFailure::TimedOut:
        hop.Result = Outcome::TimedOut;
        break;
    case GetFailure::TooLarge:
        hop.Result = Outcome::TooLarge;
        break;
    case GetFailure::Stopped:
        hop.Result = Outcome::Stopped;
        break;
    case GetFailure::Failed:
        hop.Result = Outcome::Failed;
        break;
    }
    return hop;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearProxyEnvironment(); }

    std::string Url(const std::string& path = "/feed") const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    }

    static GetRequest Plain(const std::string& url) {
        GetRequest request;
        request.Url = url;
        return request;
    }

    // Short bounds, so that a case that waits for one ends soon.
    static GetLimits Short() {
        GetLimits limits;
        limits.Total = 1000ms;
        limits.Connect = 1000ms;
        limits.MaxBody = 1000;
        return limits;
    }

    test::FeedServer server;
};

struct Client {
    const char* Name;
    HopAnswer (*Get)(const GetRequest&, const GetLimits&, const GetStop*);
};

class BoundedGetTest : public HttpClientTest, public ::testing::WithParamInterface<Client> {
protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        // The plain client's cases are BoundedGet's own: it takes these requests.
        ASSERT_TRUE(PlainGetTakes(Plain(Url())));
    }
    static HopAnswer Get(const GetRequest& request, const GetLimits& limits,
                         const GetStop* stop = nullptr) {
        return GetParam().Get(request, limits, stop);
    }
};

TEST_P(BoundedGetTest, EveryAnswerEndsWithinItsBounds) {
    const std::string body(600, 'x');
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n";
    const struct {
        const char* name;
        FeedAnswer answer;
        Outcome outcome;
    } cases[] = {
        {"a whole answer", FeedAnswer::Ok(body), Outcome::Ok},
        {"an error page is an answer", FeedAnswer::Status(503, "busy"), Outcome::Ok},
        // A byte every 20 ms: 12 s for the whole, never slow enough for a speed limit.
        {"a drip", FeedAnswer::Dribble(head + body, 20ms), Outcome::TimedOut},
        {"a stall", FeedAnswer::Raw(head + "xx", FeedAnswer::End::Stall), Outcome::TimedOut},
        {"a declared size past the bound", FeedAnswer::Ok(std::string(1001, 'x')),
         Outcome::TooLarge},
        {"a delivered size past the bound", FeedAnswer::Ok(std::string(5000, 'x'), false),
         Outcome::TooLarge},
        {"no end", FeedAnswer::Endless("HTTP/1.1 200 OK\r\n\r\n", std::string(4096, 'x')),
         Outcome::TooLarge},
        {"cut short", FeedAnswer::Raw(head + "xx", FeedAnswer::End::Reset), Outcome::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(c.answer);
        const auto start = std::chrono::steady_clock::now();
        const HopAnswer answer = Get(Plain(Url()), Short());
        EXPECT_EQ(answer.Result, c.outcome) << answer.Error;
        EXPECT_LE(answer.Body.size(), 1000u);
        EXPECT_EQ(answer.Error.empty(), c.outcome == Outcome::Ok) << answer.Error;
        // Far below the drip's length; generous for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }
    server.Serve(FeedAnswer::Ok(body));
    const HopAnswer whole = Get(Plain(Url()), Short());
    EXPECT_EQ(whole.Body, body);
    EXPECT_EQ(whole.Status, 200);
    EXPECT_EQ(whole.DeclaredSize, 600);
}

TEST_P(BoundedGetTest, RedirectsAreAnswersUnlessSomeAreAllowed) {
    server.Serve([&](const std::string& head) {
        return head.starts_with("GET /moved ") ? FeedAnswer::Ok("moved")
                                               : FeedAnswer::Redirect(Url("/moved"));
    });
    const HopAnswer kept = Get(Plain(Url()), Short());
    EXPECT_EQ(kept.Result, Outcome::Ok);
    EXPECT_EQ(kept.Status, 302);
    EXPECT_EQ(server.RequestCount(), 1u); // the target was never asked

    GetLimits follow = Short();
    follow.MaxRedirects = 3;
    const HopAnswer moved = Get(Plain(Url()), follow);
    EXPECT_EQ(moved.Status, 200);
    EXPECT_EQ(moved.Body, "moved");

    // A loop ends after the allowed number, and only http and https are followed.
    for (const std::string& target :
         {Url(), std::string("file:///etc/passwd"), std::string("gopher://127.0.0.1/")}) {
        SCOPED_TRACE(target);
        server.ClearRequests();
        server.Serve(FeedAnswer::Redirect(target));
        const HopAnswer refused = Get(Plain(Url()), follow);
        EXPECT_EQ(refused.Result, Outcome::Failed);
        EXPECT_TRUE(refused.Body.empty());
        EXPECT_EQ(server.Requests().size(), target == Url() ? 4u : 1u);
    }
    EXPECT_EQ(Get(Plain("file:///etc/passwd"), follow).Result, Outcome::Failed);
}

// Each answer alone comes within the bound, both together do not. The redirect comes
// quickly, so that a slow machine still reaches the second request.
TEST_P(BoundedGetTest, TheOverallBoundSpansTheRedirects) {
    const std::string moved =
        "HTTP/1.1 200 OK\r\nContent-Length: 60\r\n\r\n" + std::string(60, 'x');
    server.Serve([&](const std::string& head) {
        return head.starts_with("GET /moved ")
                   ? FeedAnswer::Dribble(moved, 19ms)
                   : FeedAnswer::Dribble("HTTP/1.1 302 Found\r\nLocation: " + Url("/moved") +
                                             "\r\nContent-Length: 0\r\n\r\n",
                                         2ms);
    });
    GetLimits limits = Short();
    limits.MaxRedirects = 3;
    EXPECT_EQ(Get(Plain(Url()), limits).Result, Outcome::TimedOut);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_P(BoundedGetTest, AStopEndsARunningTransferAtOnceAndALaterOneBeforeItStarts) {
    server.Serve(FeedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nxx",
                                 FeedAnswer::End::Stall));
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::function<void()> wake;
    GetStop stop;
    stop.Stopped = [&] { return stopped.load(); };
    stop.Watch = [&](std::function<void()> w) -> std::shared_ptr<void> {
        std::lock_guard lock(mutex);
        wake = std::move(w);
        return std::shared_ptr<void>(nullptr, [&](void*) {
            std::lock_guard unwatch(mutex);
            wake = nullptr;
        });
    };
    GetLimits patient = Short();
    patient.Total = 60s; // only the stop ends the wait
    const auto start = std::chrono::steady_clock::now();
    auto running =
        std::async(std::launch::async, [&] { return Get(Plain(Url()), patient, &stop); });
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    stopped = true;
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(wake);
        wake();
    }
    ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(running.get().Result, Outcome::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(wake); // the registration ended with the transfer

    EXPECT_EQ(Get(Plain(Url()), patient, &stop).Result, Outcome::Stopped);
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_P(BoundedGetTest, TheRequestCarriesItsLinesAndGoesThroughTheProxyGiven) {
    server.Serve(FeedAnswer::Ok("ok"));
    GetRequest request;
    request.Url = "http://feed.nimbora.example/a/../b.xml";
    request.Headers = {"Accept-Language: ru", "X-Town: 1"};
    request.UserAgent = "agent/1";
    request.PathAsIs = true;
    request.Proxy = GetProxy{server.Address(), "", "", ""};
    const HopAnswer answer = Get(request, Short());
    ASSERT_EQ(answer.Result, Outcome::Ok) << answer.Error;
    const std::string head = server.Requests().at(0);
    EXPECT_TRUE(head.starts_with("GET http://feed.nimbora.example/a/../b.xml HTTP/")) << head;
    EXPECT_NE(head.find("\r\nAccept-Language: ru\r\nX-Town: 1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: agent/1\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Proxy-Authorization"), std::string::npos) << head;
}

TEST_P(BoundedGetTest, ATransferTooSlowForItsSpeedBoundEnds) {
    // 20 bytes a second against a bound of 200 for one second; the whole would take 30 s.
    server.Serve(FeedAnswer::Dribble(
        "HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n" + std::string(600, 'x'), 50ms));
    GetLimits limits = Short();
    limits.Total = 60s;
    limits.LowSpeedBytes = 200;
    limits.LowSpeedSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    const HopAnswer answer = Get(Plain(Url()), limits);
    EXPECT_EQ(answer.Result, Outcome::TimedOut) << answer.Error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

INSTANTIATE_TEST_SUITE_P(Clients, BoundedGetTest,
                         ::testing::Values(Client{"Plain", &ThroughBoundedGet},
                                           Client{"Curl", &CurlGet}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(HttpClientTest, ThePlainClientTakesPlainHttpToAnAddressByNumberWithoutCredentials) {
    const auto proxy = [](const char* address, const char* bypass = "", const char* user = "") {
        return std::optional<GetProxy>(GetProxy{address, bypass, user, ""});
    };
    const struct {
        const char* name;
        const char* url;
        std::optional<GetProxy> proxy;
        const char* environmentProxy;
        bool plain;
    } cases[] = {
        {"direct by number", "http://127.0.0.1:47211/xml/1_1.xml", std::nullopt, "", true},
        {"direct to localhost", "http://localhost:8080/", std::nullopt, "", true},
        {"direct to IPv6", "http://[::1]:8080/x", std::nullopt, "", true},
        {"through a proxy by number", "http://feed.example/xml/1_1.xml", proxy("127.0.0.1:47211"),
         "", true},
        {"the proxy given empty: direct", "http://127.0.0.1/", proxy(""), "http://10.0.0.1:3128",
         true},
        {"https", "https://127.0.0.1/", std::nullopt, "", false},
        {"a name to resolve", "http://feed.example/", std::nullopt, "", false},
        {"a proxy by name", "http://feed.example/", proxy("proxy.example:3128"), "", false},
        {"a proxy with a login", "http://feed.example/", proxy("127.0.0.1:3128", "", "me"), "",
         false},
        {"hosts that bypass the proxy", "http://feed.example/", proxy("127.0.0.1:3128", "local"),
         "", false},
        {"the environment's proxy", "http://127.0.0.1/", std::nullopt, "http://10.0.0.1:3128",
         false},
        {"a login in the address", "http://me:pw@127.0.0.1/", std::nullopt, "", false},
        {"a fragment", "http://127.0.0.1/a#b", std::nullopt, "", false},
        {"not a port", "http://127.0.0.1:http/", std::nullopt, "", false},
        {"a socks proxy", "http://feed.example/", proxy("socks5://127.0.0.1:1080"), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.environmentProxy) {
            setenv("http_proxy", c.environmentProxy, 1);
        } else {
            unsetenv("http_proxy");
        }
        GetRequest request = Plain(c.url);
        request.Proxy = c.proxy;
        EXPECT_EQ(PlainGetTakes(request), c.plain);
    }
    unsetenv("http_proxy");
    GetRequest login = Plain(Url());
    login.UserName = "me";
    EXPECT_FALSE(PlainGetTakes(login));
    GetRequest decoded = Plain(Url());
    decoded.Decode = true;
    EXPECT_FALSE(PlainGetTakes(decoded));
    // libcurl resolves dot segments unless the path goes out as written.
    GetRequest dots = Plain(Url("/a/../b"));
    EXPECT_FALSE(PlainGetTakes(dots));
    dots.PathAsIs = true;
    EXPECT_TRUE(PlainGetTakes(dots));
}

// The request's head is byte for byte libcurl's, so that a server sees no difference.
TEST_F(HttpClientTest, BothClientsSendTheSameHead) {
    server.Serve(FeedAnswer::Ok("ok"));
    GetRequest request;
    request.Url = "http://feed.nimbora.example:80/xml/1_1.xml?a=b";
    request.Headers = {"Accept-Language: ru", "X-Town:1", "Proxy-Connection:", "X-Empty;"};
    request.UserAgent = "agent/1";
    request.PathAsIs = true;
    request.Http11 = true;
    request.Proxy = GetProxy{server.Address(), "", "", ""};
    ASSERT_TRUE(PlainGetTakes(request));
    ASSERT_EQ(ThroughBoundedGet(request, Short()).Result, Outcome::Ok);
    ASSERT_EQ(CurlGet(request, Short(), nullptr).Result, Outcome::Ok);
    request.Url = Url("/direct");
    request.Proxy = GetProxy{};
    ASSERT_EQ(ThroughBoundedGet(request, Short()).Result, Outcome::Ok);
    ASSERT_EQ(CurlGet(request, Short(), nullptr).Result, Outcome::Ok);
    const std::vector<std::string> heads = server.Requests();
    ASSERT_EQ(heads.size(), 4u);
    EXPECT_EQ(heads[0], heads[1]);
    EXPECT_TRUE(heads[0].starts_with("GET http://feed.nimbora.example/xml/1_1.xml?a=b HTTP/1.1"))
        << heads[0];
    EXPECT_EQ(heads[2], heads[3]);
}

// A redirect to what only libcurl speaks (here a login in the address) goes on with libcurl,
// within what is left of the bounds.
TEST_F(HttpClientTest, ARedirectThePlainClientCannotFollowGoesOnWithLibcurl) {
    const std::string target =
        "http://me:secret@127.0.0.1:" + std::to_string(server.Port()) + "/moved";
    server.Serve([&](const std::string& head) {
        return head.starts_with("GET /moved ") ? FeedAnswer::Ok("moved")
                                               : FeedAnswer::Redirect(target);
    });
    GetLimits follow = Short();
    follow.MaxRedirects = 3;
    const HopAnswer answer = ThroughBoundedGet(Plain(Url()), follow);
    EXPECT_EQ(answer.Result, Outcome::Ok) << answer.Error;
    EXPECT_EQ(answer.Body, "moved");
    const std::vector<std::string> heads = server.Requests();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NE(heads[1].find("\r\nAuthorization: Basic bWU6c2VjcmV0\r\n"), std::string::npos)
        << heads[1];

    // The handed-over hop counts: with one redirect allowed, libcurl's own redirect is one
    // too many, as it would be in one client.
    server.ClearRequests();
    server.Serve([&](const std::string& head) {
        return FeedAnswer::Redirect(head.starts_with("GET /moved ") ? Url("/again") : target);
    });
    follow.MaxRedirects = 1;
    const HopAnswer tooMany = ThroughBoundedGet(Plain(Url()), follow);
    EXPECT_EQ(tooMany.Result, Outcome::Failed);
    EXPECT_TRUE(tooMany.Body.empty());
    EXPECT_EQ(server.Requests().size(), 2u);
}

// libcurl's pages are a large part of a run's memory and start: a plain transfer never maps
// them; the first transfer that needs libcurl does, and answers as before.
bool CurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libcurl") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(HttpClientTest, LibcurlIsLoadedOnlyByATransferThatNeedsIt) {
    // A fresh process (this test's own, re-run), whatever other tests did before in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server.Serve(FeedAnswer::Ok("fine"));
    EXPECT_EXIT(
        {
            const HopAnswer plain = ThroughBoundedGet(Plain(Url()), Short());
            const bool afterPlain = CurlMapped();
            GetRequest login = Plain(Url());
            login.UserName = "me";
            const HopAnswer curl = ThroughBoundedGet(login, Short());
            const bool ok = !afterPlain && CurlMapped() && plain.Body == "fine" &&
                            curl.Result == Outcome::Ok && curl.Body == "fine";
            std::fprintf(stderr, "mapped after plain: %d; answers: %s %s\n", afterPlain,
                         plain.Body.c_str(), curl.Body.c_str());
            // At once: the server's threads still run, which a thread sanitizer would call a leak.
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "mapped after plain: 0; answers: fine fine");
}

} // namespace
} // namespace nimbora::base
