#pragma once
// The service's routes: a feed request (as a proxy or a plain server receives it) goes to
// the source, the town search (TownSearch.h) to the source's search, a detail page to the
// pages with what the source holds, anything else is 404.
// It never fetches an address that a client names. Any thread.

#include "feeds/front/FeedSource.h"
#include "feeds/front/HttpExchange.h"

#include <functional>

namespace nimbora::feeds {

class FeedFront {
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970 UTC

    explicit FeedFront(FeedSource& source, Clock clock = nullptr);

    HttpResponse Answer(const HttpRequest& request);

private:
    FeedSource& source_;
    Clock clock_;
};

} // namespace nimbora::feeds
