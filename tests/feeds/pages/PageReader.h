#pragma once
// Reads back what a detail page shows: the charts' points in degrees and millimetres, by the
// labelled grid lines of their own scales, as a person reads a chart; and plain counts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora::test {

struct Point {
    double X = 0;
    double Y = 0;
};

struct Label {
    double X = 0;
    double Y = 0;
    std::string Text;
};

struct Chart {
    std::string Svg;
    // Runs of a line of the given class ("temp", "felt", "max", "min"), in slot order.
    std::vector<std::vector<Point>> Lines(std::string_view cls) const;
    std::vector<Point> Dots(std::string_view cls) const;
    std::vector<Label> Texts(std::string_view cls) const; // <text class="cls">
    // The value in degrees at height y, from the degree labels of the scale.
    double DegreesAt(double y) const;
    // Bars: their centre and their height in millimetres, from the millimetre labels.
    std::vector<Point> BarsInMillimetres() const;
};

// The charts of a page, in page order.
std::vector<Chart> ChartsOf(const std::string& html);

// "−5°", "+3°", "0°", "2 mm", "2,5 мм" as a number.
double NumberOf(std::string_view label);

std::size_t CountOf(const std::string& text, std::string_view part);

// Whether every element the page opens is closed in order (void elements and "/>" aside):
// empty when it is, else what is wrong first.
std::string NestingFault(const std::string& html);

} // namespace nimbora::test
