#include "feeds/pages/SvgChart.h"

#include "feeds/pages/PageFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nimbora::feeds {
namespace {

constexpr double kLeft = 46;       // room for the degree labels
constexpr double kRight = 50;      // room for the millimetre labels
constexpr double kTop = 22;        // room for value labels above the highest point
constexpr double kBottom = 42;     // room for two rows of slot labels
constexpr double kBarShare = 0.45; // bars reach at most this share of the plot's height

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// A scale whose ends and steps are round numbers of degrees.
struct Scale {
    double Low = 0;
    double High = 10;
    double Step = 2;
};

Scale DegreeScale(const ChartContent& chart) {
    std::optional<double> low;
    std::optional<double> high;
    for (const auto& line : chart.Lines) {
        for (const auto& v : line.Values) {
            if (v) {
                low = low ? std::min(*low, *v) : *v;
                high = high ? std::max(*high, *v) : *v;
            }
        }
    }
    if (!low) {
        return {};
    }
    // A round step (1, 2 or 5 times a power of ten) that gives about five steps, so that
    // even a value far out of the usual range gives a handful of grid lines.
    const double span = std::max(*high - *low, 4.0);
    const double raw = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    Scale s;
    s.Step = std::max(1.0, (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude);
    s.Low = std::floor(*low / s.Step) * s.Step;
    s.High = std::ceil(*high / s.Step) * s.Step;
    while ((s.High - s.Low) / s.Step < 2) { // at least three grid lines
        s.High += s.Step;
        if ((s.High - s.Low) / s.Step < 2) {
            s.Low -= s.Step;
        }
    }
    return s;
}

// The top of the millimetre scale: a round number at or above the largest bar, 1 mm at least.
double BarTop(const std::vector<std::optional<double>>& bars) {
    double most = 0;
    for (const auto& b : bars) {
        if (b) {
            most = std::max(most, *b);
        }
    }
    for (const double top : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0}) {
        if (most <= top) {
            return top;
        }
    }
    return std::ceil(most / 500.0) * 500.0;
}

// The chart without values that no weather has (a provider's glitch): they would stretch the
// scale until the weather itself is a flat line, or give coordinates that are no numbers.
ChartContent Plottable(const ChartContent& input) {
    ChartContent chart = input;
    for (auto& line : chart.Lines) {
        for (auto& v : line.Values) {
            if (v && !(std::fabs(*v) <= 200)) {
                v.reset();
            }
        }
    }
    for (auto& b : chart.Bars) {
        if (b && !(*b >= 0 && *b <= 2000)) {
            b.reset();
        }
    }
    return chart;
}

} // namespace

std::string RenderChart(const ChartContent& input, const PageTexts& texts) {
    const ChartContent chart = Plottable(input);
    std::size_t slots = std::max(chart.SlotLabels.size(), chart.Bars.size());
    for (const auto& line : chart.Lines) {
        slots = std::max(slots, line.Values.size());
    }
    const double width = chart.Width;
    const double height = chart.Height;
    const double plotWidth = width - kLeft - kRight;
    const double plotHeight = height - kTop - kBottom;
    const double bottom = kTop + plotHeight;
    const double slotWidth = slots == 0 ? plotWidth : plotWidth / static_cast<double>(slots);
    const Scale scale = DegreeScale(chart);
    const auto x = [&](std::size_t i) {
        return kLeft + (static_cast<double>(i) + 0.5) * slotWidth;
    };
    const auto y = [&](double degrees) {
        return bottom - (degrees - scale.Low) / (scale.High - scale.Low) * plotHeight;
    };

    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(chart.Width) + " " +
                      std::to_string(chart.Height) + "\" role=\"img\" aria-label=\"" + chart.Title +
                      "\">";

    // Grid and the degree scale.
    svg += "<g class=\"grid\">";
    for (double d = scale.Low; d <= scale.High + scale.Step / 2; d += scale.Step) {
        svg += "<line x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft + plotWidth) + "\" y1=\"" +
               Number(y(d)) + "\" y2=\"" + Number(y(d)) + "\"/>";
    }
    svg += "</g><g class=\"axis\">";
    for (double d = scale.Low; d <= scale.High + scale.Step / 2; d += scale.Step) {
        svg += "<text class=\"ytick\" x=\"" + Number(kLeft - 8) + "\" y=\"" + Number(y(d)) + "\">" +
               DegreesText(d, texts) + "</text>";
    }
    svg += "</g>";

    // Precipitation bars and their scale.
    if (!chart.Bars.empty()) {
        const double top = BarTop(chart.Bars);
        const double barSpan = plotHeight * kBarShare;
        svg += "<g class=\"bars\">";
        for (std::size_t i = 0; i < chart.Bars.size(); ++i) {
            if (!chart.Bars[i] || *chart.Bars[i] <= 0) {
                continue;
            }
            const double h = *chart.Bars[i] / top * barSpan;
            const double w = slotWidth * 0.62;
            svg += "<rect class=\"bar\" x=\"" + Number(x(i) - w / 2) + "\" y=\"" +
                   Number(bottom - h) + "\" width=\"" + Number(w) + "\" height=\"" + Number(h) +
                   "\" rx=\"2\"/>";
        }
        svg += "</g><g class=\"axis\">";
        const std::string unit = " " + std::string(texts.Millimetres);
        svg += "<text class=\"btick\" x=\"" + Number(kLeft + plotWidth + 8) + "\" y=\"" +
               Number(bottom) + "\">0" + unit + "</text>";
        svg += "<text class=\"btick\" x=\"" + Number(kLeft + plotWidth + 8) + "\" y=\"" +
               Number(bottom - barSpan) + "\">" + DecimalText(top, 0, texts) + unit + "</text>";
        svg += "<line class=\"btickline\" x1=\"" + Number(kLeft + plotWidth) + "\" x2=\"" +
               Number(kLeft + plotWidth + 5) + "\" y1=\"" + Number(bottom - barSpan) + "\" y2=\"" +
               Number(bottom - barSpan) + "\"/></g>";
    }

    // The band between two lines: one polygon per run of slots where both have values.
    const int a = chart.BandBetween[0];
    const int b = chart.BandBetween[1];
    if (a >= 0 && b >= 0 && static_cast<std::size_t>(std::max(a, b)) < chart.Lines.size()) {
        const auto& upper = chart.Lines[static_cast<std::size_t>(a)].Values;
        const auto& lower = chart.Lines[static_cast<std::size_t>(b)].Values;
        std::size_t i = 0;
        const std::size_t n = std::min(upper.size(), lower.size());
        while (i < n) {
            if (!upper[i] || !lower[i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < n && upper[end] && lower[end]) {
                ++end;
            }
            std::string points;
            for (std::size_t k = i; k < end; ++k) {
                points += Number(x(k)) + "," + Number(y(*upper[k])) + " ";
            }
            for (std::size_t k = end; k-- > i;) {
                points += Number(x(k)) + "," + Number(y(*lower[k])) + " ";
            }
            points.pop_back();
            svg += "<polygon class=\"band\" points=\"" + points + "\"/>";
            i = end;
        }
    }

    // Lines: one polyline per run of values, so that a missing hour shows as a gap.
    for (const auto& line : chart.Lines) {
        const std::string cls = std::string(line.Class);
        std::string points;
        const auto flush = [&] {
            if (!points.empty()) {
                points.pop_back();
                svg += "<polyline class=\"line " + cls + "\" points=\"" + points + "\"/>";
                points.clear();
            }
        };
        for (std::size_t i = 0; i < line.Values.size(); ++i) {
            if (!line.Values[i]) {
                flush();
                continue;
            }
            points += Number(x(i)) + "," + Number(y(*line.Values[i])) + " ";
        }
        flush();
        if (!line.Dots) {
            continue;
        }
        svg += "<g class=\"dots " + cls + "\">";
        for (std::size_t i = 0; i < line.Values.size(); ++i) {
            if (line.Values[i]) {
                svg += "<circle cx=\"" + Number(x(i)) + "\" cy=\"" + Number(y(*line.Values[i])) +
                       "\" r=\"3.5\"/>";
            }
        }
        svg += "</g><g class=\"values " + cls + "\">";
        for (std::size_t i = 0; i < line.Values.size(); ++i) {
            if (line.Values[i]) {
                const double ly = y(*line.Values[i]) + (line.LabelsBelow ? 17 : -9);
                svg += "<text class=\"value\" x=\"" + Number(x(i)) + "\" y=\"" + Number(ly) +
                       "\">" + DegreesText(line.Values[i], texts) + "</text>";
            }
        }
        svg += "</g>";
    }

    // Slot labels, and a transparent column per slot that carries its tooltip.
    svg += "<g class=\"axis\">";
    for (std::size_t i = 0; i < chart.SlotLabels.size(); ++i) {
        if (!chart.SlotLabels[i].empty()) {
            svg += "<text class=\"xlabel\" x=\"" + Number(x(i)) + "\" y=\"" + Number(bottom + 18) +
                   "\">" + chart.SlotLabels[i] + "</text>";
        }
    }
    for (std::size_t i = 0; i < chart.SlotSubLabels.size(); ++i) {
        if (!chart.SlotSubLabels[i].empty()) {
            svg += "<text class=\"xsub\" x=\"" + Number(x(i)) + "\" y=\"" + Number(bottom + 35) +
                   "\">" + chart.SlotSubLabels[i] + "</text>";
        }
    }
    svg += "</g>";
    for (std::size_t i = 0; i < chart.SlotTitles.size(); ++i) {
        svg += "<rect class=\"slot\" x=\"" + Number(x(i) - slotWidth / 2) + "\" y=\"" +
               Number(kTop) + "\" width=\"" + Number(slotWidth) + "\" height=\"" +
               Number(plotHeight) + "\"><title>" + chart.SlotTitles[i] + "</title></rect>";
    }
    svg += "</svg>";
    return svg;
}

} // namespace nimbora::feeds
