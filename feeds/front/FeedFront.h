#pragma once
// The service's routes: a feed request (as a proxy or a plain server receives it) goes to
// the source, the town search (TownSearch.h) to the source's search, a detail page to the
// pages with what the source holds, anything else is 404.
// It never fetches an address that a client names. Answer may wait on a provider or a disk
// and runs on a worker thread; AnswerFromMemory never waits and runs on the server's event
// thread. Both may be called from several threads at once.

#include "feeds/front/AnswerMemory.h"
#include "feeds/front/FeedSource.h"
#include "feeds/front/HttpMessage.h"
#include "feeds/pages/DetailPath.h"

#include <functional>

namespace nimbora::feeds {

class FeedFront {
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970 UTC

    explicit FeedFront(FeedSource& source, Clock clock = nullptr);

    HttpResponse Answer(const HttpRequest& request);

    // The answer when it needs neither a provider nor a disk: a feed or a page made before
    // that still holds, a refused method, an address that is no page. Null when Answer
    // must make it.
    SharedResponse AnswerFromMemory(const HttpRequest& request);

private:
    HttpResponse Page(const DetailRequest& detail, std::int64_t now);

    FeedSource& source_;
    Clock clock_;
    AnswerMemory pages_;
};

} // namespace nimbora::feeds
