#pragma once
// The feed's town name as this build's windows can show it.
//
// The reader keeps the name's bytes as the feed sends them, and the shell draws a text in
// the font's code page, except runs of high bytes that are valid UTF-8, which it keeps as
// UTF-8. A feed that declares the other build's code page (a Russian feed, windows-1251,
// read by the English build) would show its name in the wrong letters. Such a name is
// re-encoded: into the build's code page when that holds every character, else into UTF-8.
// Anything else is left exactly as it came: a feed that declares the build's page, declares
// none or one that is not a code page of the builds, a name that is ASCII or already
// valid UTF-8, or one whose escapes or bytes cannot be read.
//
// Threads: any thread; no shared state.

#include "base/text/CodePages.h"

#include <string>
#include <string_view>

namespace nimbora {

// The town name (URL-encoded, as TForecasts keeps it) of the feed text, for a window of a
// build in the given code page; still URL-encoded.
std::string TownForBuild(std::string_view feed, const std::string& town, text::CodePage build);

} // namespace nimbora
