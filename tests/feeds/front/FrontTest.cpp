// What a request names and in which language, and the bounds of a request head.

#include "feeds/front/AcceptLanguage.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HttpExchange.h"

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

TEST(ParseRequestHead, ReadsWellFormedHeadsAndRefusesOthersWithTheirStatus) {
    const feeds::ReadHead good = feeds::ParseRequestHead(
        "GET http://h/xml/1_1.xml HTTP/1.1\r\nHost: h\r\nAccept-Language:  ru \r\n");
    ASSERT_EQ(good.Error, 0);
    EXPECT_EQ(good.Request.Method, "GET");
    EXPECT_EQ(good.Request.Target, "http://h/xml/1_1.xml");
    EXPECT_EQ(good.Request.Header("accept-language"), "ru");
    EXPECT_EQ(good.Request.Header("host"), "h");

    std::string manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 65; ++i) {
        manyHeaders += "X-" + std::to_string(i) + ": y\r\n";
    }
    struct Case {
        std::string head;
        int error;
    } const cases[] = {
        {"GET / HTTP/1.0\n", 0},
        {"GET /" + std::string(8192, 'a') + " HTTP/1.1\r\n", 414},
        {manyHeaders, 431},
        {"GET / HTTP/2\r\n", 400},
        {"GET /\r\n", 400},
        {"GET  / HTTP/1.1\r\n", 400},
        {"G(T / HTTP/1.1\r\n", 400},
        {"GET /a\x01 HTTP/1.1\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon here\r\n", 400},
        {"GET / HTTP/1.1\r\nBad Name: x\r\n", 400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feeds::ParseRequestHead(c.head).Error, c.error) << c.head.substr(0, 60);
    }
}

} // namespace
} // namespace nimbora::test
