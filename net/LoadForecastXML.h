#pragma once
// A town's feed: downloaded when the service answers with a whole one, else the last one
// kept.

#include "forecast/DateTime.h"
#include "net/DownloadCancel.h"
#include "net/DownloadParams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nimbora {

// The feed text with the time it was fetched; the time has no meaning for an empty text.
struct TForecastText {
    std::string Text;
    TDateTime Loaded = 0;
    // Why a whole feed that came could not replace the cache file (a full disk, a folder
    // that is not private); empty when it did or when none came. Text is then the new feed
    // with the time of this download.
    std::string CacheProblem;
    // Whether this download brought a whole feed; otherwise Text, when not empty, is the
    // last one kept.
    bool Fresh = false;
    // The answer's HTTP status; 0 when no answer came (nothing listens, the connection broke).
    long Status = 0;
    // The start of an answer that is no feed (the service's short text of a 404 or 502), at
    // most kErrorTextMax; empty after a whole feed.
    std::string ErrorText;
    // Why no download was tried: the feed service on the loopback proxy address belongs to
    // another user (net/ServiceOwner.h). Text is then the last feed kept.
    std::string ServiceProblem;
};

// Bytes of an error answer kept for the hint: a line of the service, not a store value.
inline constexpr std::size_t kErrorTextMax = 200;

// Downloads the town's feed with a copy of `params` (its URL set to the town's feed); a successful
// answer that is a complete feed (net/CompleteFeed.h) replaces the town's cache file. Returns the
// whole cache file with its modification time as load time; the new feed itself when it cannot be
// kept; the empty text when no feed came and no cache file can be read. Safe to call from several
// threads, also for the same town.
// A `cancel` switch, when given, stops the download.
TForecastText LoadForecastXML(std::int32_t townId, const TDownloadParams& params,
                              TDownloadCancel* cancel = nullptr);

} // namespace nimbora
