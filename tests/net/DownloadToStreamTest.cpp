#include "net/DownloadToStream.h"

#include "lang/AcceptLanguage.h"
#include "net/FeedSize.h"
#include "tests/net/NetTest.h"
#include "tests/net/RecordingHttpClient.h"
#include "tests/support/ScopedEnv.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace nimbora {
namespace {

using test::FeedAnswer;
using Strings = std::vector<std::string>;

// Distinct bytes at every position, so that a piece out of order shows.
std::string Pattern(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += std::to_string(i) + ",";
    }
    text.resize(size);
    return text;
}

class DownloadToStreamTest : public NetTest {
protected:
    // Downloads through a recording client; the stream starts empty.
    bool Download(const TDownloadParams& params) {
        return DownloadToStream(params, stream, recorder);
    }

    CurlHttpClient curl;
    RecordingHttpClient recorder{curl};
    TMemoryStream stream;
};

TEST_F(DownloadToStreamTest, SendsTheFourHeaderLinesByteForByte) {
    server.Serve(FeedAnswer::Ok("<?xml feed"));
    ASSERT_TRUE(DownloadToStream(Params(), stream));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              std::string("GET http://feed.nimbora.example/xml/12345_1.xml HTTP/1.1\r\n"
                          "Host: feed.nimbora.example\r\n"
                          "Accept: */*\r\n"
                          "Proxy-Connection: Keep-Alive\r\n") +
                  AcceptLanguageLine +
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; "
                  "SV1; .NET CLR 2.0.50727)\r\n"
                  "\r\n");
}

TEST_F(DownloadToStreamTest, AsksForTheSlashAndThePathBehindTheServerName) {
    server.Serve(FeedAnswer::Ok("x"));
    const struct {
        const char* Url;
        const char* RequestLine;
    } cases[] = {
        {"http://feed.nimbora.example", "GET http://feed.nimbora.example/ HTTP/1.1\r\n"},
        {"http://feed.nimbora.example/", "GET http://feed.nimbora.example/ HTTP/1.1\r\n"},
        {"http://feed.nimbora.example/xml/0123_1.xml?a=b",
         "GET http://feed.nimbora.example/xml/0123_1.xml?a=b HTTP/1.1\r\n"},
        // Dot segments go out as computed, not resolved.
        {"http://feed.nimbora.example/a/../b",
         "GET http://feed.nimbora.example/a/../b HTTP/1.1\r\n"},
    };
    for (const auto& c : cases) {
        server.ClearRequests();
        TMemoryStream out;
        ASSERT_TRUE(DownloadToStream(Params(c.Url), out)) << c.Url;
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.Url;
        EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n") + 2), c.RequestLine);
    }
}

TEST_F(DownloadToStreamTest, ReadsADeclaredLengthWithOneRead) {
    const std::string body = Pattern(3000);
    server.Serve(FeedAnswer::Ok(body));
    ASSERT_TRUE(Download(Params()));
    EXPECT_EQ(stream.Bytes(), body);
    EXPECT_EQ(recorder.Log,
              (Strings{"OpenInternet agent='' proxy " + server.Address(),
                       "Connect feed.nimbora.example:80", "OpenRequest GET 'xml/12345_1.xml'",
                       "SetProxyCredentials '' ''", "AddHeader 13", "AddHeader 30", "AddHeader 21",
                       "AddHeader 89", "Send", "BodySize 3000", "Seek 0 0", "Read 3000 3000",
                       "Close request", "Close connection", "Close internet"}));
}

TEST_F(DownloadToStreamTest, ReadsAnUndeclaredLengthIn1024BytePieces) {
    const std::string body = Pattern(3000);
    server.Serve(FeedAnswer::Ok(body, /*declareLength=*/false));
    ASSERT_TRUE(Download(Params()));
    EXPECT_EQ(stream.Bytes(), body);
    Strings reads;
    for (const std::string& entry : recorder.Log) {
        if (entry.rfind("Read", 0) == 0 || entry.rfind("BodySize", 0) == 0) {
            reads.push_back(entry);
        }
    }
    EXPECT_EQ(reads, (Strings{"BodySize -1", "Read 1024 1024", "Read 1024 1024", "Read 1024 952",
                              "Read 1024 0"}));
}

TEST_F(DownloadToStreamTest, EmptyBodiesAreGoodDownloads) {
    for (bool declared : {true, false}) {
        server.Serve(FeedAnswer::Ok("", declared));
        TMemoryStream out;
        EXPECT_TRUE(DownloadToStream(Params(), out)) << declared;
        EXPECT_EQ(out.Size(), 0u);
    }
}

TEST_F(DownloadToStreamTest, ErrorPagesAreDeliveredLikeAnyBody) {
    for (int status : {404, 500}) {
        const std::string page = "<html>error " + std::to_string(status) + "</html>";
        server.Serve(FeedAnswer::Status(status, page));
        TMemoryStream out;
        EXPECT_TRUE(DownloadToStream(Params(), out)) << status;
        EXPECT_EQ(out.Bytes(), page);
    }
}

TEST_F(DownloadToStreamTest, ClampsCountAndStartToTheBody) {
    const std::string body = Pattern(100);
    const struct {
        std::int32_t Start;
        std::uint32_t Count;
        bool Declared;
        std::string Expected;
    } cases[] = {
        {0, 10, true, body.substr(0, 10)},
        {0, 500, true, body},
        {30, 0, true, body.substr(30)},
        {30, 20, true, body.substr(30, 20)},
        {100, 0, true, ""},
        // Seeks that fail start at 0.
        {-5, 0, true, body},
        {101, 0, true, body},
        // Without a declared size the clamp gives 0: the whole body in pieces.
        {0, 10, false, body},
        {30, 0, false, body},
        {0, 0xFFFFFFFF, true, body},
    };
    for (const auto& c : cases) {
        server.Serve(FeedAnswer::Ok(body, c.Declared));
        TDownloadParams params = Params();
        params.StartOffset = c.Start;
        params.ByteCount = c.Count;
        TMemoryStream out;
        EXPECT_TRUE(DownloadToStream(params, out)) << c.Start << " " << c.Count;
        EXPECT_EQ(out.Bytes(), c.Expected) << c.Start << " " << c.Count << " " << c.Declared;
    }
}

TEST_F(DownloadToStreamTest, ClosesWhatWasOpenedInReverseOrderOnEveryPath) {
    server.Serve(FeedAnswer::Ok("<?xml feed"));
    const struct {
        const char* FailAt;
        Strings Handles;
    } cases[] = {
        {"OpenInternet", {"OpenInternet"}},
        {"Connect", {"OpenInternet", "Connect", "Close internet"}},
        {"OpenRequest",
         {"OpenInternet", "Connect", "OpenRequest", "Close connection", "Close internet"}},
        {"Send",
         {"OpenInternet", "Connect", "OpenRequest", "Send", "Close request", "Close connection",
          "Close internet"}},
        {"Read",
         {"OpenInternet", "Connect", "OpenRequest", "Send", "Close request", "Close connection",
          "Close internet"}},
    };
    for (const auto& c : cases) {
        RecordingHttpClient failing(curl);
        failing.FailAt = c.FailAt;
        TMemoryStream out;
        out.Write("kept");
        EXPECT_FALSE(DownloadToStream(Params(), out, failing)) << c.FailAt;
        EXPECT_EQ(out.Bytes(), "kept") << c.FailAt;
        EXPECT_EQ(failing.HandleLog(), c.Handles) << c.FailAt;
        EXPECT_EQ(failing.OpenHandles(), 0u) << c.FailAt;
    }
}

TEST_F(DownloadToStreamTest, AnExceptionPassesOnceEveryHandleIsClosed) {
    server.Serve(FeedAnswer::Ok("<?xml feed"));
    recorder.ThrowAt = "Read";
    EXPECT_THROW(Download(Params()), std::bad_alloc);
    EXPECT_EQ(recorder.OpenHandles(), 0u);
    EXPECT_EQ(recorder.Log.back(), "Close internet");
}

TEST_F(DownloadToStreamTest, ProxyCredentialsOnlyWithAProxyAddress) {
    server.Serve(FeedAnswer::Ok("x"));
    TDownloadParams params = Params();
    params.ProxyUserName = "name";
    params.ProxyPassword = "word";
    ASSERT_TRUE(Download(params));
    EXPECT_EQ(recorder.Log[3], "SetProxyCredentials 'name' 'word'");

    // Without an address the environment's proxy serves, and no credentials are set.
    const test::ScopedEnv proxy("http_proxy", "http://" + server.Address());
    params.ProxyAddress.clear();
    recorder.Log.clear();
    server.ClearRequests();
    ASSERT_TRUE(Download(params));
    EXPECT_EQ(recorder.Log[0], "OpenInternet agent='' preconfigured");
    for (const std::string& entry : recorder.Log) {
        EXPECT_EQ(entry.find("SetProxyCredentials"), std::string::npos);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET http://feed.nimbora.example/xml/12345_1.xml ", 0), 0u);
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos);
}

TEST_F(DownloadToStreamTest, ABodyThatBreaksOffIsAFailedDownload) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    const std::string part = "<?xml version=\"1.0\"?><partial";
    const struct {
        const char* Name;
        FeedAnswer Answer;
    } cases[] = {
        {"shorter than declared", FeedAnswer::Raw(head + part)},
        {"reset with a length", FeedAnswer::Raw(head + part, FeedAnswer::End::Reset)},
        {"reset without a length",
         FeedAnswer::Raw("HTTP/1.1 200 OK\r\n\r\n" + part + Pattern(5000), FeedAnswer::End::Reset)},
        {"chunks cut short",
         FeedAnswer::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + part)},
        {"stalled in the body", FeedAnswer::Raw(head + part, FeedAnswer::End::Stall)},
        {"stalled before the head", FeedAnswer::Raw("", FeedAnswer::End::Stall)},
        {"closed without an answer", FeedAnswer::Raw("")},
        {"garbage", FeedAnswer::Raw("garbage\r\n\r\n<?xml")},
        {"declared 2 GiB",
         FeedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n" + part)},
        {"declared just below 2 GiB, short",
         FeedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n" + part)},
        {"huge header", FeedAnswer::Raw("HTTP/1.1 200 OK\r\nX-Big: " + std::string(300000, 'a') +
                                        "\r\n\r\n" + part)},
        {"length beyond 64 bits",
         FeedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n" +
                         part)},
    };
    for (const auto& c : cases) {
        server.Serve(c.Answer);
        TMemoryStream out;
        EXPECT_FALSE(DownloadToStream(Params(), out)) << c.Name;
        EXPECT_EQ(out.Size(), 0u) << c.Name;
    }
}

TEST_F(DownloadToStreamTest, ABodyDeliveredOverTheLimitFails) {
    TTransferLimits limits = DefaultTransferLimits();
    limits.MaxBodyBytes = 64 * 1024;
    for (bool declared : {true, false}) {
        server.Serve(FeedAnswer::Ok(Pattern(64 * 1024 + 1), declared));
        CurlHttpClient small(limits);
        TMemoryStream out;
        EXPECT_FALSE(DownloadToStream(Params(), out, small)) << declared;
        EXPECT_EQ(out.Size(), 0u);
        server.Serve(FeedAnswer::Ok(Pattern(64 * 1024), declared));
        EXPECT_TRUE(DownloadToStream(Params(), out, small)) << declared;
        EXPECT_EQ(out.Size(), 64u * 1024);
    }
}

TEST_F(DownloadToStreamTest, NoAnswerIsTakenPastTheFeedBound) {
    // With the client's own limits: endless and huge answers stop at the bound and fail,
    // and the server gets to write little more than the bound before the client hangs up.
    const std::string piece(16 * 1024, 'x');
    const std::string chunk = "4000\r\n" + piece + "\r\n";
    const struct {
        const char* Name;
        FeedAnswer Answer;
    } tooLong[] = {
        {"endless chunks",
         FeedAnswer::Endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", chunk)},
        {"endless until closed", FeedAnswer::Endless("HTTP/1.1 200 OK\r\n\r\n<?xml", piece)},
        {"huge declared length",
         FeedAnswer::Endless("HTTP/1.1 200 OK\r\nContent-Length: 1500000000\r\n\r\n<?xml", piece)},
        {"declared one byte over", FeedAnswer::Ok(Pattern(kMaxFeedBytes + 1))},
        {"chunked one byte over", FeedAnswer::Ok(Pattern(kMaxFeedBytes + 1), false)},
    };
    for (const auto& c : tooLong) {
        server.Serve(c.Answer);
        const std::uint64_t before = server.EndlessBytesSent();
        TMemoryStream out;
        EXPECT_FALSE(DownloadToStream(Params(), out)) << c.Name;
        EXPECT_EQ(out.Size(), 0u) << c.Name;
        // Loopback socket buffers hold a few megabytes at most.
        EXPECT_LT(server.EndlessBytesSent() - before, 64u * 1024 * 1024) << c.Name;
    }
    for (const bool declared : {true, false}) {
        server.Serve(FeedAnswer::Ok(Pattern(kMaxFeedBytes), declared));
        TMemoryStream out;
        EXPECT_TRUE(DownloadToStream(Params(), out)) << declared;
        EXPECT_EQ(out.Bytes(), Pattern(kMaxFeedBytes));
    }
}

TEST_F(DownloadToStreamTest, FollowsRedirectsWithinLimits) {
    const std::string target = "http://feed.nimbora.example/xml/moved.xml";
    server.Serve([&](const std::string& head) {
        return head.find(" http://feed.nimbora.example/xml/moved.xml ") != std::string::npos
                   ? FeedAnswer::Ok("<?xml moved")
                   : FeedAnswer::Redirect(target);
    });
    TMemoryStream out;
    ASSERT_TRUE(DownloadToStream(Params(), out));
    EXPECT_EQ(out.Bytes(), "<?xml moved");
    EXPECT_EQ(server.RequestCount(), 2u);

    server.ClearRequests();
    server.Serve(FeedAnswer::Redirect(kFeedUrl)); // to itself, for ever
    TMemoryStream loop;
    EXPECT_FALSE(DownloadToStream(Params(), loop));
    EXPECT_EQ(loop.Size(), 0u);
    EXPECT_EQ(server.Requests().size(), 11u); // the first request and ten redirects

    // Only http and https are followed.
    server.Serve(FeedAnswer::Redirect("file:///etc/passwd"));
    TMemoryStream file;
    EXPECT_FALSE(DownloadToStream(Params(), file));
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(DownloadToStreamTest, AnUnreachableProxyFails) {
    std::string address;
    {
        test::FeedServer gone;
        address = gone.Address();
    }
    TDownloadParams params = Params();
    params.ProxyAddress = address;
    TMemoryStream out;
    EXPECT_FALSE(DownloadToStream(params, out));
    EXPECT_EQ(out.Size(), 0u);
}

TEST_F(DownloadToStreamTest, AProxyThatNeverAcceptsTimesOut) {
    // A listener whose queue is full drops further handshakes: the connect hangs.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> queued;
    for (int i = 0; i < 2; ++i) {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    TTransferLimits limits = DefaultTransferLimits();
    limits.ConnectTimeoutMs = 300;
    CurlHttpClient impatient(limits);
    TDownloadParams params = Params();
    params.ProxyAddress = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const auto started = std::chrono::steady_clock::now();
    TMemoryStream out;
    EXPECT_FALSE(DownloadToStream(params, out, impatient));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    for (int fd : queued) {
        ::close(fd);
    }
    ::close(listener);
}

TEST_F(DownloadToStreamTest, CancelStopsARunningDownloadAndEveryLaterOneOfItsSwitch) {
    SetDefaultTransferLimits({}); // the product's 30 s: only the cancel ends the wait
    server.Serve(FeedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml",
                                 FeedAnswer::End::Stall));
    TDownloadCancel cancel;
    const auto started = std::chrono::steady_clock::now();
    auto running = std::async(std::launch::async, [&] {
        CurlHttpClient http(&cancel);
        TMemoryStream out;
        const bool ok = DownloadToStream(Params(), out, http);
        return ok || out.Size() != 0;
    });
    ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
    cancel.Cancel();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(running.get());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    server.Serve(FeedAnswer::Ok("<?xml feed"));
    TMemoryStream out;
    CurlHttpClient later(&cancel);
    EXPECT_FALSE(DownloadToStream(Params(), out, later));
    EXPECT_EQ(server.RequestCount(), 1u); // failed without asking

    // Another switch, as a new start of the module has, is not cancelled.
    TDownloadCancel fresh;
    CurlHttpClient other(&fresh);
    EXPECT_TRUE(DownloadToStream(Params(), out, other));
    EXPECT_EQ(out.Bytes(), "<?xml feed");
}

} // namespace
} // namespace nimbora
