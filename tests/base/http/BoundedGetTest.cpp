// The bounded GET against a loopback server that misbehaves on purpose: answers that drip,
// stall, never end or grow past the bound; redirects followed only when allowed, and only to
// http; a stop from another thread; the request's lines as given.

#include "base/http/BoundedGet.h"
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
constexpr std::optional<GetFailure> kWhole;

// How a transfer ended: nothing when it was whole, for a table of cases.
std::optional<GetFailure> FailureOf(const GetResult& result) {
    return result ? kWhole : result.Kind().Why;
}

// What came of the answer, whole or not.
const GetAnswer& Came(const GetResult& result) {
    return result ? result.Value() : result.Kind().Partial;
}

class BoundedGetTest : public ::testing::Test {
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

TEST_F(BoundedGetTest, EveryAnswerEndsWithinItsBounds) {
    const std::string body(600, 'x');
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n";
    const struct {
        const char* name;
        FeedAnswer answer;
        std::optional<GetFailure> failure;
    } cases[] = {
        {"a whole answer", FeedAnswer::Ok(body), kWhole},
        {"an error page is an answer", FeedAnswer::Status(503, "busy"), kWhole},
        // A byte every 20 ms: 12 s for the whole, never slow enough for a speed limit.
        {"a drip", FeedAnswer::Dribble(head + body, 20ms), GetFailure::TimedOut},
        {"a stall", FeedAnswer::Raw(head + "xx", FeedAnswer::End::Stall), GetFailure::TimedOut},
        {"a declared size past the bound", FeedAnswer::Ok(std::string(1001, 'x')),
         GetFailure::TooLarge},
        {"a delivered size past the bound", FeedAnswer::Ok(std::string(5000, 'x'), false),
         GetFailure::TooLarge},
        {"no end", FeedAnswer::Endless("HTTP/1.1 200 OK\r\n\r\n", std::string(4096, 'x')),
         GetFailure::TooLarge},
        {"cut short", FeedAnswer::Raw(head + "xx", FeedAnswer::End::Reset), GetFailure::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(c.answer);
        const auto start = std::chrono::steady_clock::now();
        const GetResult answer = BoundedGet(Plain(Url()), Short());
        EXPECT_EQ(FailureOf(answer), c.failure) << (answer ? "" : answer.Error());
        EXPECT_LE(Came(answer).Body.size(), 1000u);
        if (!answer) {
            EXPECT_FALSE(answer.Error().empty());
        }
        // Far below the drip's length; generous for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }
    server.Serve(FeedAnswer::Ok(body));
    const GetResult got = BoundedGet(Plain(Url()), Short());
    ASSERT_TRUE(got) << got.Error();
    const GetAnswer& whole = got.Value();
    EXPECT_EQ(whole.Body, body);
    EXPECT_EQ(whole.Status, 200);
    EXPECT_EQ(whole.DeclaredSize, 600);
}

TEST_F(BoundedGetTest, RedirectsAreAnswersUnlessSomeAreAllowed) {
    server.Serve([&](const std::string& head) {
        return head.starts_with("GET /moved ") ? FeedAnswer::Ok("moved")
                                               : FeedAnswer::Redirect(Url("/moved"));
    });
    const GetResult kept = BoundedGet(Plain(Url()), Short());
    ASSERT_TRUE(kept) << kept.Error();
    EXPECT_EQ(kept.Value().Status, 302);
    EXPECT_EQ(server.RequestCount(), 1u); // the target was never asked

    GetLimits follow = Short();
    follow.MaxRedirects = 3;
    const GetResult moved = BoundedGet(Plain(Url()), follow);
    ASSERT_TRUE(moved) << moved.Error();
    EXPECT_EQ(moved.Value().Status, 200);
    EXPECT_EQ(moved.Value().Body, "moved");

    // A loop ends after the allowed number, and only http and https are followed.
    for (const std::string& target :
         {Url(), std::string("file:///etc/passwd"), std::string("gopher://127.0.0.1/")}) {
        SCOPED_TRACE(target);
        server.ClearRequests();
        server.Serve(FeedAnswer::Redirect(target));
        const GetResult refused = BoundedGet(Plain(Url()), follow);
        EXPECT_EQ(FailureOf(refused), GetFailure::Failed);
        EXPECT_TRUE(Came(refused).Body.empty());
        EXPECT_EQ(server.Requests().size(), target == Url() ? 4u : 1u);
    }
    EXPECT_EQ(FailureOf(BoundedGet(Plain("file:///etc/passwd"), follow)), GetFailure::Failed);
}

// Each answer alone comes within the bound, both together do not. The redirect comes
// quickly, so that a slow machine still reaches the second request.
TEST_F(BoundedGetTest, TheOverallBoundSpansTheRedirects) {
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
    EXPECT_EQ(FailureOf(BoundedGet(Plain(Url()), limits)), GetFailure::TimedOut);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(BoundedGetTest, AStopEndsARunningTransferAtOnceAndALaterOneBeforeItStarts) {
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
        std::async(std::launch::async, [&] { return BoundedGet(Plain(Url()), patient, &stop); });
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    stopped = true;
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(wake);
        wake();
    }
    ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(FailureOf(running.get()), GetFailure::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(wake); // the registration ended with the transfer

    EXPECT_EQ(FailureOf(BoundedGet(Plain(Url()), patient, &stop)), GetFailure::Stopped);
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(BoundedGetTest, TheRequestCarriesItsLinesAndGoesThroughTheProxyGiven) {
    server.Serve(FeedAnswer::Ok("ok"));
    GetRequest request;
    request.Url = "http://feed.nimbora.example/a/../b.xml";
    request.Headers = {"Accept-Language: ru", "X-Town: 1"};
    request.UserAgent = "agent/1";
    request.PathAsIs = true;
    request.Proxy = GetProxy{server.Address(), "", "", ""};
    const GetResult answer = BoundedGet(request, Short());
    ASSERT_TRUE(answer) << answer.Error();
    const std::string head = server.Requests().at(0);
    EXPECT_TRUE(head.starts_with("GET http://feed.nimbora.example/a/../b.xml HTTP/")) << head;
    EXPECT_NE(head.find("\r\nAccept-Language: ru\r\nX-Town: 1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: agent/1\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Proxy-Authorization"), std::string::npos) << head;
}

// libcurl's pages are a large part of a run's memory and start: nothing maps them before the
// first transfer, which does, and answers as before.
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

TEST_F(BoundedGetTest, LibcurlIsLoadedByTheFirstTransfer) {
    // A fresh process (this test's own, re-run), whatever other tests did before in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server.Serve(FeedAnswer::Ok("fine"));
    EXPECT_EXIT(
        {
            const bool before = CurlMapped();
            const GetResult answer = BoundedGet(Plain(Url()), Short());
            const bool ok = !before && CurlMapped() && answer && answer.Value().Body == "fine";
            std::fprintf(stderr, "mapped before: %d; answer: %s %s\n", before,
                         Came(answer).Body.c_str(), answer ? "" : answer.Error().c_str());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "mapped before: 0; answer: fine");
}

} // namespace
} // namespace nimbora::base
