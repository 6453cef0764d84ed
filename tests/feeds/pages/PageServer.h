#pragma once
// A loopback HTTP server for tests that answers every GET with a detail page: the fixture
// town, a known town without data (kTownWithoutData), 404s for the rest, with the headers
// the pages ask for.

#include <memory>

namespace nimbora::test {

inline constexpr long long kTownWithoutData = 2;

class PageServer {
public:
    PageServer(); // listens on an ephemeral port of 127.0.0.1
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace nimbora::test
