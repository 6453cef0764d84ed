#pragma once
// A chart as inline SVG: lines of temperatures over slots (hours or days) on a scale in
// degrees at the left, and precipitation as bars on a scale in millimetres at the right.
// The scales are written as labelled grid lines, so a reader (or a test) can read every
// point back. Pure function: any thread may call it.

#include "feeds/pages/PageTexts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora::feeds {

struct ChartLine {
    std::vector<std::optional<double>> Values; // one per slot; an empty value breaks the line
    std::string_view Class;                    // "temp", "felt", "max", "min"
    bool Dots = false;                         // a dot and the value's label at each point
    bool LabelsBelow = false;                  // the labels under the dots, not above
};

struct ChartContent {
    int Width = 720;
    int Height = 260;
    std::string Title;                      // accessible name, escaped
    std::vector<std::string> SlotLabels;    // under each slot, escaped; empty for none
    std::vector<std::string> SlotSubLabels; // a second row under the first, may be empty
    std::vector<std::string> SlotTitles;    // tooltip of each slot, escaped; may be empty
    std::vector<ChartLine> Lines;
    std::vector<std::optional<double>> Bars; // mm per slot; none when empty
    int BandBetween[2] = {-1, -1};           // fill between these two lines (daily max, min)
};

// Values beyond any weather (beyond ±200 °C, negative or above 2000 mm) are left out as if
// the provider had sent none.
std::string RenderChart(const ChartContent& chart, const PageTexts& texts);

} // namespace nimbora::feeds
