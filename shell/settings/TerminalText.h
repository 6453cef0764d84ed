#pragma once
// Texts from outside (a plug-in, a store, a defaults file) on the terminal: code-page bytes
// shown as UTF-8, quoted with escapes, and control characters escaped so that no byte of
// theirs reaches the terminal as a command.
//
// Threads: any thread; no shared state.

#include <string>
#include <string_view>

namespace nimbora::shell {

// The bytes decoded with the shell's code page (UTF-8 runs kept), as TextCodec.h says.
std::string ShellText(std::string_view bytes);

// ShellText in double quotes; \r, \n, \t, " and \ escaped, other control bytes as \xHH
// (base/text/ControlText.h).
std::string Quoted(std::string_view bytes);

} // namespace nimbora::shell
