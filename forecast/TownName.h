#pragma once
// The feed's town name as the build's windows show it, decoded once, where the feed is read.
//
// The feed keeps the name URL-encoded in the feed's code page, and the shell draws a text in
// the font's code page, except runs of high bytes that are valid UTF-8, which it keeps as
// UTF-8. A feed that declares the other build's code page (a Russian feed, windows-1251,
// read by the English build) would show its name in the wrong letters. Such a name is
// re-encoded: into the build's code page when that holds every character, else into UTF-8.
// Anything else is shown exactly as it came: a feed that declares the build's page, declares
// none or one that is not a code page of the builds, a name that is ASCII or already valid
// UTF-8, or one whose bytes the declared page cannot read.
//
// Threads: any thread; no shared state.

#include "base/text/CodePages.h"
#include "forecast/Forecast.h"

#include <optional>
#include <string_view>

namespace nimbora {

// The page that the XML declaration at the start of the feed names, when it is one of the
// builds' pages (Latin-1 is read as Windows-1252, as web browsers do).
std::optional<text::CodePage> DeclaredCodePage(std::string_view feed);

// Sets forecasts.ShownTown from forecasts.Town for a window of a build in the given code
// page, or forecasts.TownError (the message of the first bad escape) when Town cannot be
// decoded.
void DecodeTown(TForecasts& forecasts, std::optional<text::CodePage> declared,
                text::CodePage build);

} // namespace nimbora
