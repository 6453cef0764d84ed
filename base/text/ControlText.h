#pragma once
// Texts from outside (a feed, a store, a defaults file) on a terminal: control characters
// are escaped so that no byte of theirs reaches the terminal as a command.
//
// Threads: pure function; any thread.

#include <string>
#include <string_view>

namespace nimbora::text {

// What becomes of a byte from 0x80 up that is no part of a UTF-8 sequence.
enum class StrayHighBytes {
    KeepLetters, // 0xA0 up stay (letters of an 8-bit code page), 0x80..0x9F are escaped (C1)
    Escape,      // all are escaped: the text is meant to be UTF-8
};

// The bytes with every control character but tab and line feed written as "\xHH", one
// escape a byte: C0 (carriage return, ESC, BEL ...), DEL, the C1 controls U+0080 to U+009F
// in UTF-8, and the stray high bytes as `stray` says. Anything else, backslashes too, stays.
std::string EscapeControls(std::string_view bytes, StrayHighBytes stray);

} // namespace nimbora::text
