#pragma once
// Plug-in texts on the terminal: code-page bytes shown as UTF-8, quoted with escapes.
//
// Threads: any thread; no shared state.

#include <string>
#include <string_view>

namespace nimbora {

// The bytes decoded with the shell's code page (UTF-8 runs kept), as TextCodec.h says.
std::string ShellText(std::string_view bytes);

// ShellText in double quotes; \r, \n, \t, " and \ escaped, other control bytes as \xHH.
std::string Quoted(std::string_view bytes);

} // namespace nimbora
