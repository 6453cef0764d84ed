#pragma once
// Texts from outside (a plug-in, a store, a defaults file) on the terminal: code-page bytes
// shown as UTF-8, quoted with escapes, and control characters escaped so that no byte of
// theirs reaches the terminal as a command.
//
// Threads: any thread; no shared state.

#include <string>
#include <string_view>

namespace nimbora {

// The bytes decoded with the shell's code page (UTF-8 runs kept), as TextCodec.h says.
std::string ShellText(std::string_view bytes);

// ShellText in double quotes; \r, \n, \t, " and \ escaped, other control bytes as \xHH.
std::string Quoted(std::string_view bytes);

// The UTF-8 text with every control character but tab and line feed written as "\xHH", one
// escape a byte: C0 (carriage return, ESC, BEL ...), DEL, and C1 (U+0080 to U+009F, and
// bytes from 0x80 up that are not UTF-8). Anything else, backslashes too, stays as it is.
std::string EscapeControls(std::string_view text);

} // namespace nimbora
