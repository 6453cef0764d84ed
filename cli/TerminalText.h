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

// The bytes with every control character but tab and line feed written as "\xHH", one
// escape a byte: C0 (carriage return, ESC, BEL ...), DEL, the C1 controls U+0080 to U+009F
// in UTF-8, and bytes 0x80 to 0x9F outside a UTF-8 sequence (C1 to an 8-bit terminal).
std::string EscapeControls(std::string_view bytes);

// Writes the bytes to the stream, escaped when the stream is a terminal.
void WriteForTerminal(std::FILE* stream, std::string_view bytes);

} // namespace nimbora
