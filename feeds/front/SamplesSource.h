#pragma once
// Feeds from the sample files, re-dated to today: scripts/run's source, which needs no
// network; its town search finds the sample towns. Each feed is made once a minute at most
// and served from memory. Any thread.

#include "feeds/front/FeedSource.h"

#include <string>

namespace nimbora::feeds {

class SamplesSource : public FeedSource {
public:
    explicit SamplesSource(std::string samplesFolder);

    HttpResponse Feed(std::int64_t id, FeedLanguage language, std::int64_t now) override;
    SharedResponse FeedFromMemory(std::int64_t id, FeedLanguage language,
                                  std::int64_t now) override;
    PageData Page(std::int64_t id, FeedLanguage language) override;
    // The sample towns of the language's build whose name holds the text (any case).
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string& name, FeedLanguage language,
                                                 int count) override;
    ProviderAnswer<TownInfo> Town(std::int64_t id, FeedLanguage language) override;

private:
    std::string folder_;
    AnswerMemory feeds_;
};

} // namespace nimbora::feeds
