/*
 * Builds a town's feed from a sample file. SampleFeed looks the town up in the constant table and
 * reads the whole file, Dress writes the town's name and weather into the text, and RedateFeed
 * moves the dates. The text is edited as bytes by plain searching, so its encoding is left as it
 * was. Nothing is cached: each call that gets as far as the file reads it again.
 */
#include "feeds/samples/SampleTowns.h"

#include <fstream>
#include <iterator>

namespace nimbora::feeds::samples {
namespace {

// The pointer stays valid until the program ends, since it points into the static table.
const SampleTown* FindTown(int id) {
    for (const SampleTown& town : SampleTowns()) {
        if (town.id == id) {
            return &town;
        }
    }
    return nullptr;
}

void SetValue(std::string& text, std::size_t begin, std::size_t end, const std::string& element,
              const std::string& attribute, int value) {
    // The space after the element's name keeps a longer name with the same beginning from
    // matching. An element or attribute not found before `end` leaves the text unchanged.
    const std::size_t tag = text.find("<" + element + " ", begin);
    if (tag == std::string::npos || tag >= end) {
        return;
    }
    const std::string pattern = " " + attribute + "=\"";
    const std::size_t at = text.find(pattern, tag);
    // The search for the closing quote is skipped when the attribute is missing: npos plus a
    // length would wrap round to a small position and find an unrelated quote.
    const std::size_t close = at == std::string::npos ? at : text.find('"', at + pattern.size());
    if (close == std::string::npos || close >= end) {
        return;
    }
    const std::size_t first = at + pattern.size();
    text.replace(first, close - first, std::to_string(value));
}

// The town's name and weather written over the sample's.
std::string Dress(std::string feed, const SampleTown& town) {
    const std::size_t name = feed.find("sname=\"");
    if (name != std::string::npos) {
        // 7 is the length of sname=" with its quote.
        const std::size_t first = name + 7;
        const std::size_t close = feed.find('"', first);
        if (close != std::string::npos) {
            feed.replace(first, close - first, town.townName);
        }
    }
    std::size_t at = 0;
    // A town without periods skips this loop and keeps the sample's weather. If the feed has fewer
    // FORECAST elements than the town has periods, the rest are ignored.
    for (const SamplePeriod& period : town.periods) {
        at = feed.find("<FORECAST ", at);
        if (at == std::string::npos) {
            break;
        }
        // Each value written can change the length, so the element's end is found anew.
        const auto set = [&](const char* element, const char* attribute, int value) {
            SetValue(feed, at, feed.find("</FORECAST>", at), element, attribute, value);
        };
        set("PHENOMENA", "cloudiness", period.cloudiness);
        set("PHENOMENA", "precipitation", period.precipitation);
        set("TEMPERATURE", "max", period.temperatureMax);
        set("TEMPERATURE", "min", period.temperatureMin);
        // Steps past the start of this element, so that the next search finds the following one.
        at += 1;
    }
    return feed;
}

} // namespace

const std::vector<SampleTown>& SampleTowns() {
    // Built on the first call; the language makes this initialisation happen once even with
    // several threads. The numbers of a period follow the field order of SamplePeriod: {3, 7, -9,
    // -6} is cloudiness 3, precipitation 7, and -9 to -6 degrees.
    static const std::vector<SampleTown> towns = {
        // English build
        {3772, "forecast-en.xml", "Saint+Petersburg", "Saint Petersburg", {}},
        {10021,
         "forecast-en.xml",
         "Troms%C3%B8",
         "Tromsø",
         {{3, 7, -9, -6}, {3, 6, -8, -5}, {2, 6, -7, -4}, {1, 10, -11, -8}}},
        {2600,
         "forecast-en.xml",
         "Lisbon",
         "Lisbon",
         {{1, 10, 9, 11}, {0, 10, 10, 13}, {0, 10, 14, 17}, {2, 10, 12, 14}}},
        // Russian build: Moscow as the sample gives it (Windows-1251), Saint Petersburg in
        // UTF-8, Novosibirsk in Windows-1251.
        {27612, "forecast-ru.xml", "%CC%EE%F1%EA%E2%E0", "Москва", {}},
        {26063,
         "forecast-ru.xml",
         "%D0%A1%D0%B0%D0%BD%D0%BA%D1%82-%D0%9F%D0%B5%D1%82%D0%B5%D1%80%D0%B1%D1%83%D1%80%D0%B3",
         "Санкт-Петербург",
         {{3, 4, 0, 2}, {3, 5, 1, 3}, {2, 4, 2, 4}, {3, 8, 1, 2}}},
        {29634,
         "forecast-ru.xml",
         "%CD%EE%E2%EE%F1%E8%E1%E8%F0%F1%EA",
         "Новосибирск",
         {{0, 10, -24, -21}, {1, 10, -22, -19}, {0, 10, -18, -15}, {3, 6, -20, -17}}},
    };
    return towns;
}

std::optional<std::string> SampleFeed(int townId, const std::string& samplesFolder, Day today) {
    const SampleTown* town = FindTown(townId);
    // The failing id is refused here by itself, so it would give nothing even if the table held
    // it.
    if (!town || townId == kFailingTownId) {
        return std::nullopt;
    }
    // Binary mode, so that the bytes arrive as stored, whether the file is in UTF-8 or
    // Windows-1251.
    std::ifstream in(samplesFolder + "/" + town->sample, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses round the first argument are needed: without them the line would
    // declare a function.
    std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RedateFeed(Dress(std::move(sample), *town), today);
}

} // namespace nimbora::feeds::samples
