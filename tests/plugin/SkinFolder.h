#pragma once
// A skin for the forecast windows, drawn by the test: a background picture, the condition
// icons 0 to 9 (each of its own colour) with their small variants, and, when asked for, the
// extended hint's background.

#include <string>

namespace nimbora::test {

struct Skin {
    std::string BackPic;    // 120 x 60
    std::string IconFolder; // 0.png ... 9.png, 0s.png ... 9s.png
    std::string HintBack;   // 120 x 40; empty when the skin has none
};

constexpr int kSkinWidth = 120;
constexpr int kSkinHeight = 60;

// Draws the skin into folder/skin (created with its parents).
Skin DrawSkin(const std::string& folder, bool withHint);

} // namespace nimbora::test
