/*
 * Answers feeds, pages and town lookups from a fixed list of sample towns. Feed makes an answer
 * from the samples folder and puts it in feeds_, where FeedFromMemory finds it while it is kept.
 * The failing town is unknown to Page, Search and Town. Only Search heeds the language.
 */
#include "feeds/front/SamplesSource.h"

#include "feeds/front/HttpCaching.h"
#include "feeds/samples/SampleTowns.h"

#include <glib.h>
#include <memory>

namespace nimbora::feeds {
namespace {

// The samples are re-dated to the day; a minute's memory follows a new day soon enough.
constexpr std::int64_t kKeptSeconds = 60;

// Every language but Russian takes the towns of forecast-en.xml.
bool OfBuild(const samples::SampleTown& town, FeedLanguage language) {
    return town.id != samples::kFailingTownId &&
           std::string(town.sample) ==
               (language == FeedLanguage::Russian ? "forecast-ru.xml" : "forecast-en.xml");
}

// Region, country and coordinates keep TownInfo's defaults.
TownInfo InfoOf(const samples::SampleTown& town) {
    TownInfo info;
    info.Id = town.id;
    info.Name = town.shownName;
    return info;
}

std::string Folded(const std::string& text) {
    // GLib returns a newly allocated string that g_free must release. The folded text serves
    // comparison only; answers carry the name as shown.
    const std::unique_ptr<gchar, decltype(&g_free)> folded(
        g_utf8_casefold(text.c_str(), static_cast<gssize>(text.size())), &g_free);
    return folded ? folded.get() : "";
}

} // namespace

SamplesSource::SamplesSource(std::string samplesFolder) : folder_(std::move(samplesFolder)) {}

HttpResponse SamplesSource::Feed(std::int64_t id, FeedLanguage, std::int64_t now) {
    const std::optional<std::string> feed =
        samples::SampleFeed(static_cast<int>(id), folder_, samples::Today());
    if (!feed) {
        // Returned before Keep, so a 404 is not remembered and the next request looks again.
        return TextAnswer(404, "no such feed\n");
    }
    HttpResponse response;
    // The samples are written in Windows-1251 and say so, whatever the language.
    response.ContentType = "text/xml; charset=windows-1251";
    response.Body = *feed;
    MarkCacheable(response, now, now + kKeptSeconds);
    // The id alone is the key, since the language changes nothing in the answer; FeedFromMemory
    // must build the same key.
    feeds_.Keep(std::to_string(id), std::make_shared<const HttpResponse>(response), now,
                now + kKeptSeconds);
    return response;
}

SharedResponse SamplesSource::FeedFromMemory(std::int64_t id, FeedLanguage, std::int64_t now) {
    return feeds_.Find(std::to_string(id), now);
}

PageData SamplesSource::Page(std::int64_t id, FeedLanguage) {
    PageData page;
    for (const samples::SampleTown& town : samples::SampleTowns()) {
        page.Known = page.Known || (town.id == id && id != samples::kFailingTownId);
    }
    return page;
}

ProviderAnswer<std::vector<TownInfo>> SamplesSource::Search(const std::string& name,
                                                            FeedLanguage language, int count) {
    const std::string wanted = Folded(name);
    std::vector<TownInfo> found;
    for (const samples::SampleTown& town : samples::SampleTowns()) {
        // Towns come in list order until count are found. An empty name is found at position 0 of
        // any name, so it matches the whole build.
        if (OfBuild(town, language) && static_cast<int>(found.size()) < count &&
            Folded(town.shownName).find(wanted) != std::string::npos) {
            found.push_back(InfoOf(town));
        }
    }
    return found;
}

ProviderAnswer<TownInfo> SamplesSource::Town(std::int64_t id, FeedLanguage) {
    for (const samples::SampleTown& town : samples::SampleTowns()) {
        if (town.id == id && town.id != samples::kFailingTownId) {
            return InfoOf(town);
        }
    }
    // Unknown, not Failed: AnswerTownSearch turns it into an empty list instead of a 502.
    return base::Fail(ProviderStatus::Unknown, "no sample town " + std::to_string(id));
}

} // namespace nimbora::feeds
