// The detail page's address: the template's, or on the feed service the environment names.

#include "window/DetailAddress.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

TEST(DetailAddress, MovesToTheLoopbackServiceTheEnvironmentNames) {
    struct Case {
        const char* Variable; // NIMBORA_FEEDS_ADDRESS, or null for none
        const char* Pattern;
        const char* Expected;
    };
    const char* const kPage = "http://127.0.0.1:47211/en/e%d.htm";
    const char* const kBuilds = "http://127.0.0.1:47211/en/e7.htm";
    const Case cases[] = {
        {nullptr, kPage, kBuilds},
        {"127.0.0.1:5000", kPage, "http://127.0.0.1:5000/en/e7.htm"},
        {"localhost:5000", kPage, "http://localhost:5000/en/e7.htm"},
        // Nothing that would send the browser to another machine, or to no port.
        {"", kPage, kBuilds},
        {"pages.example:80", kPage, kBuilds},
        {"127.0.0.1.example:80", kPage, kBuilds},
        {"127.0.0.1", kPage, kBuilds},
        {"127.0.0.1:50/x", kPage, kBuilds},
        // Pages on a host of the network stay there.
        {"127.0.0.1:5000", "http://pages.example/towns/%d.htm", "http://pages.example/towns/7.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Variable ? c.Variable : "(unset)");
        const test::ScopedEnv variable("NIMBORA_FEEDS_ADDRESS",
                                       c.Variable ? std::optional<std::string>(c.Variable)
                                                  : std::nullopt);
        EXPECT_EQ(DetailAddress(c.Pattern, 7, FeedServiceOverride()), c.Expected) << c.Pattern;
    }
}

} // namespace
} // namespace nimbora
