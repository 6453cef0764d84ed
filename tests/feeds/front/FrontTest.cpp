// What a request names and in which language, which hosts and clients name the service,
// and the validators and conditional requests of its answers.

#include "feeds/front/AcceptLanguage.h"
#include "feeds/front/ClientNetworks.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HostCheck.h"
#include "feeds/front/HttpCaching.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::FeedLanguage;

TEST(FeedPath, TownIdsComeFromFeedAddressesOfBothHostsAndFromPaths) {
    struct Case {
        const char* target;
        bool feed;
        std::int64_t id;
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
        const feeds::FeedTown town = feeds::FeedTownOfPath(feeds::TargetPath(c.target));
        EXPECT_EQ(town.IsFeed, c.feed) << c.target;
        EXPECT_EQ(town.Id, c.id) << c.target;
    }
    EXPECT_EQ(feeds::TargetPath("http://h:1/ru/towns/5.htm?a#b"), "/ru/towns/5.htm");
    EXPECT_EQ(feeds::TargetPath("/a://b/c"), "/a://b/c");
}

TEST(AcceptLanguage, TheMostWantedLanguageDecides) {
    struct Case {
        const char* header;
        FeedLanguage language;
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
        EXPECT_EQ(feeds::LanguageOfHeader(c.header), c.language) << c.header;
    }
}

TEST(HostCheck, PlainPathsMustNameTheServiceWhileProxyFormFeedsMayNameAnyHost) {
    const feeds::HostPolicy policy{47211};
    struct Case {
        const char* target;
        std::vector<const char*> hosts; // Host headers
        int verdict;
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
        feeds::HttpRequest request{"GET", c.target, {}};
        for (const char* host : c.hosts) {
            request.Headers.emplace_back("host", host);
        }
        EXPECT_EQ(feeds::CheckHost(request, policy), c.verdict)
            << c.target << " " << (c.hosts.empty() ? "(none)" : c.hosts[0]);
    }
    feeds::HostPolicy lan{8080};
    lan.Names.push_back("192.168.1.5");
    EXPECT_EQ(feeds::CheckHost({"GET", "/xml/1_1.xml", {{"host", "192.168.1.5:8080"}}}, lan), 0);
    EXPECT_EQ(feeds::CheckHost({"GET", "/xml/1_1.xml", {{"host", "192.168.1.5:8080"}}}, policy),
              421);
}

TEST(ClientNetworks, OnlyLanSizedNetworksAreReadAndTheyAdmitTheirClients) {
    std::string problem;
    const auto networks =
        feeds::ParseClientNetworks("192.168.1.0/24,172.16.0.0/12,fd00:1::/64", problem);
    ASSERT_TRUE(networks) << problem;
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
        problem.clear();
        EXPECT_FALSE(feeds::ParseClientNetworks(wrong, problem)) << wrong;
        EXPECT_FALSE(problem.empty()) << wrong;
    }
}

TEST(HttpCaching, ConditionalRequestsMatchTheValidatorsOfAGoodAnswer) {
    feeds::HttpResponse feed;
    feed.Body = "<?xml version=\"1.0\"?><feed/>";
    const std::int64_t made = 1797595200; // Fri, 18 Dec 2026 12:00:00 GMT
    feeds::MarkCacheable(feed, made, made + 1800);
    const std::string tag = feed.Header("ETag");
    ASSERT_EQ(tag.size(), 18u);
    EXPECT_EQ(feed.Header("last-modified"), "Fri, 18 Dec 2026 12:00:00 GMT");
    EXPECT_EQ(feed.Header("Vary"), "Accept-Language");
    EXPECT_EQ(feed.FreshUntil, made + 1800);

    feeds::HttpResponse other = feed;
    other.Body += " ";
    EXPECT_NE(feeds::EntityTag(other.Body), tag);

    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        bool notModified;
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
        const feeds::HttpRequest request{"GET", "/xml/1_1.xml", c.headers};
        EXPECT_EQ(feeds::IsNotModified(request, feed), c.notModified)
            << (c.headers.empty() ? "" : c.headers[0].second);
    }
    // Only good answers with validators, only for GET and HEAD.
    const feeds::HttpRequest asks{"GET", "/", {{"if-none-match", "*"}}};
    EXPECT_FALSE(feeds::IsNotModified(asks, feeds::TextAnswer(404, "no such town\n")));
    EXPECT_FALSE(feeds::IsNotModified({"POST", "/", {{"if-none-match", tag}}}, feed));
    const feeds::HttpResponse unchanged = feeds::NotModifiedAnswer(feed);
    EXPECT_EQ(unchanged.Status, 304);
    EXPECT_TRUE(unchanged.Body.empty());
    EXPECT_EQ(unchanged.Header("etag"), tag);
}

} // namespace
} // namespace nimbora::test
