// The request names the language of the build that runs it; built once per language unit.
#include "net/DownloadToStream.h"
#include "tests/net/NetTest.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

class RequestLanguageTest : public NetTest {};

TEST_F(RequestLanguageTest, TheAcceptLanguageLineIsTheBuilds) {
    server.Serve(test::FeedAnswer::Ok("<?xml feed"));
    TMemoryStream stream;
    ASSERT_TRUE(DownloadToStream(Params(), stream));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string line = "\r\nAccept-Language: " NIMBORA_TEST_LANGUAGE "\r\nUser-Agent: ";
    EXPECT_NE(requests[0].find(line), std::string::npos) << requests[0];
    EXPECT_EQ(requests[0].find("Accept-Language:"), requests[0].rfind("Accept-Language:"));
}

} // namespace
} // namespace nimbora
