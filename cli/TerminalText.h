#pragma once
// What the command prints to a terminal: a feed's text may hold control bytes (ESC, BEL,
// C1) that a terminal would take as commands. Printed to a terminal they are escaped; into
// a pipe or a file the bytes go unchanged, for the scripts that read them.
//
// Threads: any thread; no shared state.

#include <cstdio>
#include <string>
#include <string_view>

namespace nimbora {

// Writes the bytes to the stream, escaped when the stream is a terminal: every control
// character but tab and line feed as "\xHH", C1 in UTF-8 and bytes 0x80 to 0x9F outside a
// UTF-8 sequence too (C1 to an 8-bit terminal); the letters of the code page stay
// (base/text/ControlText.h).
void WriteForTerminal(std::FILE* stream, std::string_view bytes);

} // namespace nimbora
