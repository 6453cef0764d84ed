#pragma once
// Common ground of the net tests: a feed server, loopback-only settings, short time-outs.

#include "net/CurlHttpClient.h"
#include "net/DownloadCancel.h"
#include "net/DownloadParams.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackOnly.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace nimbora {

inline const std::string kFeedUrl = "http://feed.nimbora.example/xml/12345_1.xml";

// The sample feed of the repository: a whole feed that reads as a forecast.
inline const std::string& SampleFeed() {
    static const std::string feed = test::ReadFile(NIMBORA_SAMPLE_FEED);
    return feed;
}

// The sample feed with extra bytes inside its outermost element, at its end: still whole.
inline std::string SampleFeedWith(const std::string& inside) {
    std::string feed = SampleFeed();
    return feed.insert(feed.rfind("</NIMBORA>"), inside);
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ClearProxyEnvironment();
        TTransferLimits limits;
        limits.ConnectTimeoutMs = 5000;
        // A stalled answer fails in about two seconds, also after some bytes came (libcurl
        // measures the speed over several seconds).
        limits.LowSpeedBytes = 1024;
        limits.LowSpeedTimeS = 2;
        SetDefaultTransferLimits(limits);
        DownloadParams = {};
        DownloadParams.ProxyAddress = server.Address();
    }
    void TearDown() override { SetDefaultTransferLimits({}); }

    // Every request goes to the feed server as proxy, so the feed hosts are never looked up.
    TDownloadParams Params(const std::string& url = kFeedUrl) const {
        TDownloadParams params;
        params.URL = url;
        params.ProxyAddress = server.Address();
        return params;
    }

    test::FeedServer server;
    // What the module would download with: the proxy only, no URL.
    TDownloadParams DownloadParams;
};

} // namespace nimbora
