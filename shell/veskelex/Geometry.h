#pragma once
// Rectangle arithmetic on outside values (a plug-in's settings reach the window library
// unchecked): every sum and difference is made in 64 bits, and results that go back into a
// RECT saturate at the ends of the 32-bit range, so that no value overflows. A place that
// saturates lies far outside any canvas, where nothing shows anyway.
//
// Threads: pure functions, any thread.

#include "host/Platform.h"

#include <cstdint>
#include <optional>

namespace nimbora::shell {

LONG SaturatedLong(std::int64_t value);

// The rectangle moved by (dx, dy).
RECT Shifted(const RECT& rect, std::int64_t dx, std::int64_t dy);

// The rectangle of a width × height area at (x, y).
RECT AreaAt(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

// The part of the rectangle inside a canvas of width × height at (0, 0); nothing when the
// rectangle is empty, inverted or entirely outside.
std::optional<RECT> ClippedTo(const RECT& rect, std::int64_t width, std::int64_t height);

} // namespace nimbora::shell
