#pragma once
// A town's feed: downloaded when the service answers with one, else the last one kept.

#include "forecast/DateTime.h"

#include <cstdint>
#include <string>

namespace nimbora {

// The feed text with the time it was fetched; the time has no meaning for an empty text.
struct TForecastText {
    std::string Text;
    TDateTime Loaded = 0;
};

// Downloads the town's feed with a copy of DownloadParams; a successful answer whose body
// begins with "<?xml" replaces the town's cache file. Returns the whole cache file with its
// modification time as load time, or the empty text when no cache file can be read or
// written. Safe to call from several threads, also for the same town.
TForecastText LoadForecastXML(std::int32_t townId);

} // namespace nimbora
