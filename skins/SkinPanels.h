#pragma once
// The skin's two backgrounds, drawn with cairo: the forecast window's panel and the hint's.
// Both are dark, translucent rounded panels with a light inner edge and a dark outer edge,
// so that white text with a shadow reads on light and on dark wallpapers alike.
// Any thread; no shared state.

#include <string>

namespace nimbora::skin {

constexpr int kBackWidth = 180;
constexpr int kBackHeight = 95;
// Where the skin's settings put the condition icon (48 pixels), and the small icons of the
// hint (16 pixels, one per period line).
constexpr int kIconX = 6;
constexpr int kIconY = 28;
constexpr int kHintIconX = 6;
constexpr int kHintIconY = 4;
constexpr int kHintIconStep = 14;
// Room for four period lines beside 16-pixel icons and the load-time line.
constexpr int kHintWidth = 340;
constexpr int kHintHeight = 82;

// Writes the window background (with a rule under the town line) to path, drawn with scale
// × scale pixels per unit of its size (2 for screens of two device pixels per unit); false
// with `error` set when the file cannot be written.
bool WriteBackPanel(const std::string& path, int scale, std::string& error);
// Writes the hint background to path, the same way.
bool WriteHintPanel(const std::string& path, int scale, std::string& error);

} // namespace nimbora::skin
