// What a request names and in which language, which hosts and clients name the service,
// and the validators and conditional requests of its answers.

#include "feeds/front/AcceptLanguage.h"
#include "feeds/front/AnswerMemory.h"
#include "feeds/front/ClientNetworks.h"
#include "feeds/front/FeedFront.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HostCheck.h"
#include "feeds/front/HttpCaching.h"

#include "tests/feeds/pages/PageFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::FeedLanguage;

// IsFeed and Id answer different questions. A well-formed address with a number above 2147483647
// is still a feed, but with id 0, while a malformed one is no feed at all. It is the value that is
// limited, not the count of digits, so a long run of leading zeros before a 1 is fine.
TEST(FeedPath, TownIdsComeFromFeedAddressesOfBothHostsAndFromPaths) {
    struct Case {
        const char* Target;
        bool Feed;
        std::int64_t Id;
    } const cases[] = {
        {"http://feed2.nimbora.example/xml/03772_1.xml", true, 3772},
        {"http://feed.nimbora.example/xml/27612_1.xml", true, 27612},
        {"HTTP://HOST:8080/xml/2950159_1.xml?x=1", true, 2950159},
        {"/xml/0404_1.xml", true, 404},
        {"/xml/2147483647_1.xml", true, 2147483647},
        {"/xml/2147483648_1.xml", true, 0}, // beyond what the plug-in's id holds
        {"/xml/000000000000000000001_1.xml", true, 1},
        {"/xml/99999999999999999999999_1.xml", true, 0},
        {"http://h/xml/_1.xml", false, 0},
        {"http://h/xml/12a_1.xml", false, 0},
        {"http://h/xml/-1_1.xml", false, 0},
        {"http://h/xml/3772_2.xml", false, 0},
        {"/towns/1.htm", false, 0},
        {"http://h", false, 0},
        {"/xml/1_1.xml/../../etc", false, 0},
    };
    for (const Case& c : cases) {
        // TargetPath first takes off scheme, host and query, so FeedTownOfPath sees the same path
        // whether the request came in proxy form or plain.
        const feeds::FeedTown town = feeds::FeedTownOfPath(feeds::TargetPath(c.Target));
        EXPECT_EQ(town.IsFeed, c.Feed) << c.Target;
        EXPECT_EQ(town.Id, c.Id) << c.Target;
    }
    EXPECT_EQ(feeds::TargetPath("http://h:1/ru/towns/5.htm?a#b"), "/ru/towns/5.htm");
    // A target that starts with a slash is already a path, so a "://" further on must not be taken
    // for the end of a scheme.
    EXPECT_EQ(feeds::TargetPath("/a://b/c"), "/a://b/c");
}

// The weight decides, not the position: in "de;q=0.5, RU;q=0.7" Russian wins from second place,
// and in any letter case. A missing weight counts as 1 and a weight of 0 refuses the language. The
// tag must match as a whole, so "run" is not Russian, and English is the answer when nothing
// decides.
TEST(AcceptLanguage, TheMostWantedLanguageDecides) {
    struct Case {
        const char* Header;
        FeedLanguage Language;
    } const cases[] = {
        {"ru", FeedLanguage::Russian},
        {"en", FeedLanguage::English},
        {"", FeedLanguage::English},
        {"ru-RU,ru;q=0.9,en;q=0.8", FeedLanguage::Russian},
        {"en-GB,en;q=0.9,ru;q=0.8", FeedLanguage::English},
        {"de;q=0.5, RU;q=0.7", FeedLanguage::Russian},
        {"run", FeedLanguage::English},
        {"ru;q=0, en", FeedLanguage::English},
        {"*", FeedLanguage::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feeds::LanguageOfHeader(c.Header), c.Language) << c.Header;
    }
}

// Verdicts are HTTP statuses, with 0 to let the request through: 400 for a Host header that is
// missing, doubled or malformed, 421 for a well-formed one that names another service. A wrong
// port is enough for 421. In proxy form the target's host counts and the header does not, as the
// last two cases show from both sides.
TEST(HostCheck, PlainPathsMustNameTheServiceWhileProxyFormFeedsMayNameAnyHost) {
    const feeds::HostPolicy policy{47211};
    struct Case {
        const char* Target;
        // A list, because a request without the header and one with two of them are cases of their
        // own; two are refused even when they are equal.
        std::vector<const char*> Hosts; // Host headers
        int Verdict;
    } const cases[] = {
        {"/xml/1_1.xml", {"127.0.0.1:47211"}, 0},
        {"/xml/1_1.xml", {"LOCALHOST:47211"}, 0},
        {"/en/towns/1.htm", {"[::1]:47211"}, 0},
        {"/en/towns/1.htm", {"localhost"}, 0}, // no port: the scheme's own
        {"/xml/1_1.xml", {"evil.example"}, 421},
        {"/xml/1_1.xml", {"evil.example:47211"}, 421},
        {"/xml/1_1.xml", {"127.0.0.1:8080"}, 421}, // a port of its own
        {"/xml/1_1.xml", {"localhost.:47211"}, 421},
        {"/xml/1_1.xml", {"127.0.0.2:47211"}, 421},
        {"/xml/1_1.xml", {}, 400},
        {"/xml/1_1.xml", {"localhost:47211", "localhost:47211"}, 400},
        {"/xml/1_1.xml", {""}, 400},
        {"/xml/1_1.xml", {"localhost:"}, 0},
        {"/xml/1_1.xml", {"localhost:99999"}, 400},
        {"/xml/1_1.xml", {"localhost:47a11"}, 400},
        {"/xml/1_1.xml", {"local host"}, 400},
        {"/xml/1_1.xml", {"[::1"}, 400},
        {"/xml/1_1.xml", {"::1"}, 400},
        {"/xml/1_1.xml", {"user@localhost:47211"}, 400},
        // The plug-in as its proxy's client: any host, with or without a Host header.
        {"http://feed.nimbora.example/xml/03772_1.xml", {"feed.nimbora.example"}, 0},
        {"HTTP://EVIL.EXAMPLE/xml/1_1.xml", {}, 0},
        // Proxy form for anything else must name the service like a plain path.
        {"http://evil.example/en/towns/1.htm", {"127.0.0.1:47211"}, 421},
        {"http://127.0.0.1:47211/en/towns/1.htm", {"evil.example"}, 0},
    };
    for (const Case& c : cases) {
        feeds::HttpRequest request{"GET", c.Target, {}};
        for (const char* host : c.Hosts) {
            // Header names are given in lower case here, as in the other requests of these tests.
            request.Headers.emplace_back("host", host);
        }
        EXPECT_EQ(feeds::CheckHost(request, policy), c.Verdict)
            << c.Target << " " << (c.Hosts.empty() ? "(none)" : c.Hosts[0]);
    }
    feeds::HostPolicy lan{8080};
    // An added name is accepted with the policy's port in the same way as the loopback names. The
    // policy without it refuses the same request with 421.
    lan.Names.push_back("192.168.1.5");
    EXPECT_EQ(feeds::CheckHost({"GET", "/xml/1_1.xml", {{"host", "192.168.1.5:8080"}}}, lan), 0);
    EXPECT_EQ(feeds::CheckHost({"GET", "/xml/1_1.xml", {{"host", "192.168.1.5:8080"}}}, policy),
              421);
}

TEST(ClientNetworks, OnlyLanSizedNetworksAreReadAndTheyAdmitTheirClients) {
    const base::Result<feeds::ClientNetworks> parsed =
        feeds::ParseClientNetworks("192.168.1.0/24,172.16.0.0/12,fd00:1::/64");
    ASSERT_TRUE(parsed) << parsed.Error();
    // Points into parsed, which therefore has to outlive the lambda below.
    const feeds::ClientNetworks* networks = &parsed.Value();
    // The text is tried as IPv4 first; inet_pton returns 0 for text that is not of the family
    // asked for, and IPv6 gets its turn. The family field must be set by hand, since inet_pton
    // fills in only the address and Allows gets a bare sockaddr.
    const auto allows = [&](const char* text) {
        sockaddr_in6 in6{};
        sockaddr_in in{};
        if (inet_pton(AF_INET, text, &in.sin_addr) == 1) {
            in.sin_family = AF_INET;
            return networks->Allows(reinterpret_cast<sockaddr*>(&in));
        }
        EXPECT_EQ(inet_pton(AF_INET6, text, &in6.sin6_addr), 1) << text;
        in6.sin6_family = AF_INET6;
        return networks->Allows(reinterpret_cast<sockaddr*>(&in6));
    };
    EXPECT_TRUE(allows("192.168.1.77"));
    EXPECT_TRUE(allows("172.31.255.1"));
    // An IPv4 client in IPv6-mapped form, as a dual-stack socket reports it, is matched against
    // the IPv4 networks.
    EXPECT_TRUE(allows("::ffff:192.168.1.2"));
    EXPECT_TRUE(allows("fd00:1::42"));
    EXPECT_TRUE(allows("127.0.0.1")); // loopback always
    EXPECT_TRUE(allows("::1"));
    EXPECT_FALSE(allows("192.168.2.1"));
    EXPECT_FALSE(allows("172.32.0.1"));
    EXPECT_FALSE(allows("fd00:2::1"));
    EXPECT_FALSE(allows("8.8.8.8"));

    for (const char* wrong :
         {"", "192.168.1.0", "192.168.1.0/33", "192.168.1/24", "0.0.0.0/0", "10.0.0.0/7", "::/0",
          "2000::/16", "192.168.1.0/24,", "fe80::/x", "192.168.1.0/-1", "example.org/24"}) {
        const base::Result<feeds::ClientNetworks> refused = feeds::ParseClientNetworks(wrong);
        ASSERT_FALSE(refused) << wrong;
        EXPECT_FALSE(refused.Error().empty()) << wrong;
    }
}

TEST(HttpCaching, ConditionalRequestsMatchTheValidatorsOfAGoodAnswer) {
    feeds::HttpResponse feed;
    feed.Body = "<?xml version=\"1.0\"?><feed/>";
    const std::int64_t made = 1797595200; // Fri, 18 Dec 2026 12:00:00 GMT
    feeds::MarkCacheable(feed, made, made + 1800);
    const std::string tag = feed.Header("ETag");
    // Sixteen characters between two quotes; the quotes are part of the tag, which is why the
    // headers below can use it as it stands.
    ASSERT_EQ(tag.size(), 18u);
    EXPECT_EQ(feed.Header("last-modified"), "Fri, 18 Dec 2026 12:00:00 GMT");
    // One address can be answered in two languages depending on this request header, so a cache
    // must keep the answers apart.
    EXPECT_EQ(feed.Header("Vary"), "Accept-Language");
    EXPECT_EQ(feed.FreshUntil, made + 1800);

    // A single added space must change the tag, as it is derived from the body's bytes.
    feeds::HttpResponse other = feed;
    other.Body += " ";
    EXPECT_NE(feeds::EntityTag(other.Body), tag);

    // Tags are compared weakly, so a W/ before a tag makes no difference. The dates come in the
    // three forms HTTP knows; 12:00:00, the moment of making, and anything later mean not
    // modified, while one second earlier does not. A date that can't be read is ignored, and the
    // full answer is sent.
    struct Case {
        std::vector<std::pair<std::string, std::string>> Headers;
        bool NotModified;
    } const cases[] = {
        {{{"if-none-match", tag}}, true},
        {{{"if-none-match", "\"other\", W/" + tag}}, true},
        {{{"if-none-match", "*"}}, true},
        {{{"if-none-match", "\"other\""}}, false},
        // If-None-Match decides when it is there, whatever the date says.
        {{{"if-none-match", "\"other\""}, {"if-modified-since", "Fri, 18 Dec 2026 13:00:00 GMT"}},
         false},
        {{{"if-modified-since", "Fri, 18 Dec 2026 12:00:00 GMT"}}, true},
        {{{"if-modified-since", "Friday, 18-Dec-26 12:30:00 GMT"}}, true},
        {{{"if-modified-since", "Fri Dec 18 12:00:00 2026"}}, true},
        {{{"if-modified-since", "Fri, 18 Dec 2026 11:59:59 GMT"}}, false},
        {{{"if-modified-since", "yesterday"}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        const feeds::HttpRequest request{"GET", "/xml/1_1.xml", c.Headers};
        EXPECT_EQ(feeds::IsNotModified(request, feed), c.NotModified)
            << (c.Headers.empty() ? "" : c.Headers[0].second);
    }
    // Only good answers with validators, only for GET and HEAD.
    const feeds::HttpRequest asks{"GET", "/", {{"if-none-match", "*"}}};
    EXPECT_FALSE(feeds::IsNotModified(asks, feeds::TextAnswer(404, "no such town\n")));
    EXPECT_FALSE(feeds::IsNotModified({"POST", "/", {{"if-none-match", tag}}}, feed));
    const feeds::HttpResponse unchanged = feeds::NotModifiedAnswer(feed);
    EXPECT_EQ(unchanged.Status, 304);
    EXPECT_TRUE(unchanged.Body.empty());
    // The 304 carries the tag along, so the client can go on using it for its next request.
    EXPECT_EQ(unchanged.Header("etag"), tag);
}

TEST(AnswerMemory, KeepsAnswersUntilTheirEndWithinItsBytes) {
    // The limit for one answer is therefore 10 KiB: bodies of 9 KiB are kept and one of 11 KiB is
    // not. Four of 9 KiB fit together, a fifth doesn't.
    feeds::AnswerMemory memory(40 * 1024); // answers up to a quarter of it
    const auto answer = [](std::size_t bytes) {
        return std::make_shared<const feeds::HttpResponse>(
            feeds::TextAnswer(200, std::string(bytes, 'x')));
    };
    memory.Keep("a", answer(9 * 1024), 100, 200);
    ASSERT_TRUE(memory.Find("a", 199));
    // The end itself is excluded: an answer kept until 200 is found at 199 and no longer at 200.
    EXPECT_FALSE(memory.Find("a", 200)); // no longer holds
    EXPECT_FALSE(memory.Find("b", 150));

    // Full: those that no longer hold go first, the others stay.
    memory.Keep("old", answer(9 * 1024), 100, 150);
    // The times passed to Keep matter: at 160 "old", which ended at 150, may be dropped, while "a"
    // still holds until 200. With "a", "old", "b" and "c" the memory has 36 KiB, so "d" has to
    // push one out.
    memory.Keep("b", answer(9 * 1024), 160, 300);
    memory.Keep("c", answer(9 * 1024), 160, 300);
    memory.Keep("d", answer(9 * 1024), 160, 300);
    // Asked for at 149, before its end, so that it can be missing only because it was removed, not
    // because it ran out.
    EXPECT_FALSE(memory.Find("old", 149));
    for (const char* key : {"a", "b", "c", "d"}) {
        EXPECT_TRUE(memory.Find(key, 170)) << key;
    }
    // Full of answers that all hold: it starts again rather than grow.
    memory.Keep("e", answer(9 * 1024), 170, 300);
    EXPECT_TRUE(memory.Find("e", 170));
    // At 170 both would still hold, so their absence shows that the memory was emptied for "e".
    EXPECT_FALSE(memory.Find("a", 170) || memory.Find("b", 170));
    // One answer never takes the room of many.
    memory.Keep("huge", answer(11 * 1024), 170, 300);
    EXPECT_FALSE(memory.Find("huge", 170));
}

// A source whose page data is set by the test and whose feeds count how often they are made.
class CountingSource : public feeds::FeedSource {
public:
    // Counts the calls, so the test can show that asking for an answer from memory does not have a
    // feed made.
    feeds::HttpResponse Feed(std::int64_t, feeds::FeedLanguage, std::int64_t) override {
        ++FeedsMade;
        return feeds::TextAnswer(200, "<?xml?>");
    }
    // Null means that the source has no feed at hand, so the front can't answer a feed request
    // from memory.
    feeds::SharedResponse FeedFromMemory(std::int64_t, feeds::FeedLanguage, std::int64_t) override {
        return nullptr;
    }
    // One town is known. With WithForecast off it is still known but has no forecast, which is a
    // different case from an unknown town. FreshUntil is set together with the forecast.
    feeds::PageData Page(std::int64_t id, feeds::FeedLanguage) override {
        ++PagesAsked;
        feeds::PageData page;
        page.Known = id == test::kTownId;
        if (page.Known && WithForecast) {
            page.Forecast = std::make_shared<const feeds::HourlyForecast>(test::MoscowFixture());
            page.FreshUntil = test::kFetchedAt + 1800;
        }
        return page;
    }
    int FeedsMade = 0;
    int PagesAsked = 0;
    bool WithForecast = true;
};

TEST(FeedFront, PagesComeFromMemoryWithinTheirMinuteAndNeverWithoutData) {
    CountingSource source;
    // Rounded down to a whole minute, so that 59 seconds can be added without leaving it and one
    // more second begins the next.
    std::int64_t now = test::kNow - test::kNow % 60; // the start of a minute
    // The clock captures now by reference; the test moves time by changing the variable.
    feeds::FeedFront front(source, [&] { return now; });
    const feeds::HttpRequest page{"GET", "/en/towns/524901.htm", {}};

    // A null answer means the request has to go through Answer, which makes the page and keeps it.
    EXPECT_FALSE(front.AnswerFromMemory(page)); // not made yet
    const feeds::HttpResponse made = front.Answer(page);
    ASSERT_EQ(made.Status, 200);
    // The end of freshness comes from the source's data, not from the minute for which the page is
    // kept.
    EXPECT_EQ(made.FreshUntil, test::kFetchedAt + 1800);
    EXPECT_NE(made.Header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    now += 59;
    const feeds::SharedResponse kept = front.AnswerFromMemory(page);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Body, made.Body);
    // One request for data in all: neither the miss before the page was made nor the hit after it
    // went to the source.
    EXPECT_EQ(source.PagesAsked, 1);
    now += 1; // the next minute: the page's age in minutes changes
    EXPECT_FALSE(front.AnswerFromMemory(page));

    // A page in the other language, or of another kind, is another page.
    EXPECT_FALSE(front.AnswerFromMemory({"GET", "/ru/towns/524901.htm", {}}));
    EXPECT_FALSE(front.AnswerFromMemory({"GET", "/en/towns5/524901.htm", {}}));
    // So is the page in other units, asked by the address or by the browser's country; the
    // units the first page was made in find it again.
    now -= 1;
    // Time was put back into the page's minute just above, so a miss here is due to the units and
    // not to the age. An "en-US" browser without units in the address must miss as well, as it
    // would get other units than the first page has.
    EXPECT_FALSE(front.AnswerFromMemory({"GET", "/en/towns/524901.htm?units=f,mph,inhg", {}}));
    EXPECT_FALSE(
        front.AnswerFromMemory({"GET", "/en/towns/524901.htm", {{"accept-language", "en-US"}}}));
    const feeds::HttpResponse imperial =
        front.Answer({"GET", "/en/towns/524901.htm?units=f,mph,inhg", {}});
    EXPECT_NE(imperial.Body, made.Body);
    const feeds::SharedResponse again =
        front.AnswerFromMemory({"GET", "/en/towns/524901.htm?units=f,mph,inhg", {}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Body, imperial.Body);
    // Making the imperial page has not displaced the first one; both are kept side by side.
    EXPECT_EQ(front.AnswerFromMemory(page)->Body, made.Body);
    now += 1;

    // Without data the page reloads itself: never kept, never cacheable.
    source.WithForecast = false;
    // A kind of page not asked for before, so nothing kept earlier can answer it.
    const feeds::HttpRequest other{"GET", "/en/towns7/524901.htm", {}};
    EXPECT_EQ(front.Answer(other).FreshUntil, 0);
    EXPECT_FALSE(front.AnswerFromMemory(other));

    // Refusals need nothing: they come from memory at once; a feed is the source's.
    const feeds::SharedResponse refused = front.AnswerFromMemory({"POST", "/xml/1_1.xml", {}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 405);
    // Id 0 stands for no town, so the 404 needs no source. Id 5 could be a town, and as the source
    // has nothing in memory the result is null.
    EXPECT_EQ(front.AnswerFromMemory({"GET", "/xml/0_1.xml", {}})->Status, 404);
    EXPECT_FALSE(front.AnswerFromMemory({"GET", "/xml/5_1.xml", {}}));
    // None of the requests above, not even the one for feed 5, led to a feed being made.
    EXPECT_EQ(source.FeedsMade, 0);
}

} // namespace
} // namespace nimbora::test
