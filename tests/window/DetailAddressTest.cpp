// The detail page's address: the template's, or on the loopback feed service the windows load
// from.

#include "window/DetailAddress.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

TEST(DetailAddress, FollowsTheLoopbackServiceOfTheProxyOnly) {
    struct Case {
        const char* pattern;
        const char* proxy;
        const char* expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:47211/en/e%d.htm", "127.0.0.1:5000", "http://127.0.0.1:5000/en/e7.htm"},
        {"http://127.0.0.1:47211/en/e%d.htm", "localhost:5000", "http://localhost:5000/en/e7.htm"},
        // No proxy, a proxy elsewhere, or no port: the template's own service.
        {"http://127.0.0.1:47211/en/e%d.htm", "", "http://127.0.0.1:47211/en/e7.htm"},
        {"http://127.0.0.1:47211/en/e%d.htm", "proxy.example:3128",
         "http://127.0.0.1:47211/en/e7.htm"},
        {"http://127.0.0.1:47211/en/e%d.htm", "127.0.0.1", "http://127.0.0.1:47211/en/e7.htm"},
        {"http://127.0.0.1:47211/en/e%d.htm", "127.0.0.1:50/x", "http://127.0.0.1:47211/en/e7.htm"},
        {"http://127.0.0.1:47211/en/e%d.htm", "127.0.0.1.example:80",
         "http://127.0.0.1:47211/en/e7.htm"},
        // Pages on a host of the network stay there.
        {"http://pages.example/towns/%d.htm", "127.0.0.1:5000", "http://pages.example/towns/7.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetailAddress(c.pattern, 7, c.proxy), c.expected) << c.pattern << " " << c.proxy;
    }
}

} // namespace
} // namespace nimbora
