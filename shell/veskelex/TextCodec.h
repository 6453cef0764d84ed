#pragma once
// Texts from the plug-in are single-byte code-page bytes; drawing wants UTF-8.
//
// How a text is decoded: it is cut into runs of bytes at or above 0x80, separated by ASCII.
// A run that is wholly valid UTF-8 (feeds that spell a town name in UTF-8) is kept as UTF-8;
// any other run is decoded byte by byte with the code page. Judging whole runs rather than
// single sequences keeps code-page words such as "«ТЕКСТ»" (whose last two bytes alone are
// valid UTF-8) in the code page, and still lets a UTF-8 town name sit in a code-page template.
//
// The code pages themselves are base/text/CodePages.h's.
//
// Threads: any thread; no shared state (the code-page tables are constants).

#include "base/text/CodePages.h"

#include <optional>
#include <string>
#include <string_view>

namespace nimbora::shell {

using text::CodePage;

// The shell's default (ANSI) code page, used for charset 1 and for every charset without a
// page of its own: Windows-1251, whose lower half is ASCII, so English texts read the same.
constexpr CodePage kShellCodePage = CodePage::Windows1251;

// 204 (Cyrillic) -> Windows-1251, 0 (western) -> Windows-1252, others -> the shell's default.
CodePage CodePageForCharSet(int charSet);

// UTF-8 text of the bytes, decoded as the comment above says. Bytes a code page leaves
// undefined become U+FFFD. The result is always valid UTF-8.
std::string DecodeText(std::string_view bytes, CodePage page);

// The code-page bytes of UTF-8 text, or nothing when the text is not valid UTF-8 or holds a
// character that the page lacks.
std::optional<std::string> EncodeToCodePage(std::string_view utf8, CodePage page);

} // namespace nimbora::shell
