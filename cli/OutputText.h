#pragma once
// The character set of what show and format print. Their texts are built in the build's code
// page (Windows-1251 or Windows-1252), with a town name in UTF-8 where the page cannot hold
// it; a terminal or a program that reads UTF-8 would show the code page's bytes as
// replacement characters. So where the locale's character set is UTF-8 the text goes out in
// UTF-8, elsewhere as built; --raw keeps the bytes as built everywhere.
//
// Threads: any thread; reads the environment's locale, changes no global state.

#include "base/text/CodePages.h"

#include <string>
#include <string_view>

namespace nimbora {

enum class TOutputCharset { AsBuilt, Utf8 };

// Utf8 when the environment's LC_ALL, LC_CTYPE or LANG names a UTF-8 character set, also
// for a locale that the system has not generated.
TOutputCharset LocaleOutputCharset();

// The text as UTF-8 for Utf8, decoded as the shell draws texts: runs of bytes from 0x80 up
// (between ASCII) that are wholly valid UTF-8 stay; any other run is the code page's, and a
// byte the page leaves undefined becomes U+FFFD. AsBuilt returns the bytes unchanged.
std::string ForOutput(std::string_view text, text::CodePage page, TOutputCharset charset);

} // namespace nimbora
