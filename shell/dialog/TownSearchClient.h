#pragma once
// The settings dialog's side of the feed service's town search (GET /search on loopback, a
// JSON answer): what a chooser of town ids is told, the request for a typed text, and the
// reading of the answer into candidates and a line a person understands.
//
// Threads: AskTownSearch blocks (bounded by kTownSearchSeconds) and runs on a worker thread;
// the rest are pure functions for any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora::shell {

// What the plug-in's package says of its town keys (the defaults file's [Town search]): the
// keys that hold town ids, the service that searches towns, the language of its names, and
// the id that stands for the town of this computer's time zone (0: none).
struct TownChooserPlan {
    std::vector<std::string> Keys;
    std::string Service; // "127.0.0.1:PORT"
    std::string Language = "en";
    std::int64_t ZoneTown = 0;
};

struct TownCandidate {
    std::int64_t Id = 0;
    std::string Name, Region, Country; // UTF-8
    double Latitude = 0, Longitude = 0;
    // "Berlin, State of Berlin, Germany": the parts there are, in that order.
    std::string Label() const;
};

struct TownSearchResult {
    enum class Outcome { Found, NoService, Failed } Outcome = Outcome::Failed;
    std::vector<TownCandidate> Towns; // Found: best first; may be empty
    std::string Message;              // NoService, Failed: what to tell the person
};

// The longest one search may take, from the connection to the last byte.
constexpr int kTownSearchSeconds = 3;
// Longer than any town's name; the search field takes no more.
constexpr int kMaxTownSearchText = 200;

// The text as a search sends it: control characters dropped, blanks at the ends cut, at most
// kMaxTownSearchText bytes (never cutting a UTF-8 character); empty when nothing is left.
std::string TownSearchText(std::string_view typed);

// Asks the service for towns named like `text`, or (text empty) for the one town `id`.
TownSearchResult AskTownSearch(const std::string& service, const std::string& text, std::int64_t id,
                               const std::string& language);

// The answer of an HTTP status and body (status 0: no answer came).
TownSearchResult ReadTownSearchAnswer(int status, std::string_view body);

} // namespace nimbora::shell
