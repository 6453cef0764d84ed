/*
 * Parses a page's HTML and SVG as text with regular expressions, so the patterns rely on how the
 * renderer writes its elements, with the class as the first attribute. ChartsOf cuts a page into
 * charts, whose lines, dots and texts come out in SVG coordinates. DegreesAt and BarsInMillimetres
 * turn such coordinates into values through a line that FitOf lays through the first and last
 * label of a scale. A missing attribute or label number throws, while an absent line or dot group
 * gives an empty list.
 */
#include "tests/feeds/pages/PageReader.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace nimbora::test {
namespace {

double Attribute(const std::string& element, const std::string& name) {
    // The leading space makes the whole name match: "y" does not find the value of "cy".
    const std::regex re(" " + name + "=\"([-0-9.]+)\"");
    std::smatch m;
    if (!std::regex_search(element, m, re)) {
        throw std::runtime_error("no " + name + " in " + element);
    }
    return std::stod(m[1]);
}

// The (y, value) pairs of a scale's labels, first and last, fitted as a line.
struct Fit {
    double Y0 = 0, V0 = 0, Y1 = 1, V1 = 1;
    // With -10 at y 200 and 10 at y 100, y 150 gives -10 + (-50) * 20 / (-100) = 0. The two labels
    // must stand at different heights, as their distance is the divisor.
    double At(double y) const { return V0 + (y - Y0) * (V1 - V0) / (Y1 - Y0); }
};

Fit FitOf(const std::vector<Label>& labels) {
    if (labels.size() < 2) {
        throw std::runtime_error("a scale needs two labels");
    }
    return {labels.front().Y, NumberOf(labels.front().Text), labels.back().Y,
            NumberOf(labels.back().Text)};
}

} // namespace

double NumberOf(std::string_view label) {
    std::string s;
    bool negative = false;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // The typographic minus takes three bytes in UTF-8. Skipping two here and one in the
        // loop's step passes it; a plain hyphen needs only the loop's step.
        if (label.substr(i).starts_with("\xE2\x88\x92") || label[i] == '-') {
            negative = true;
            i += label[i] == '-' ? 0 : 2;
        } else if ((label[i] >= '0' && label[i] <= '9') || label[i] == '.' || label[i] == ',') {
            // A decimal comma becomes a point for std::stod, so "2,5 мм" gives 2.5.
            s += label[i] == ',' ? '.' : label[i];
        } else if (!s.empty()) {
            // The first other character after the digits ends the number, so the unit is not read;
            // before the digits, such as the plus in "+3°", it is passed over.
            break;
        }
    }
    if (s.empty()) {
        throw std::runtime_error("no number in " + std::string(label));
    }
    return negative ? -std::stod(s) : std::stod(s);
}

std::vector<std::vector<Point>> Chart::Lines(std::string_view cls) const {
    std::vector<std::vector<Point>> lines;
    const std::regex re("<polyline class=\"line " + std::string(cls) + "\" points=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(Svg.begin(), Svg.end(), re); it != std::sregex_iterator();
         ++it) {
        std::vector<Point> points;
        // A copy of the points that outlives the inner iterator, which refers into the string it
        // searches.
        const std::string all = (*it)[1];
        const std::regex pair("([-0-9.]+),([-0-9.]+)");
        for (auto p = std::sregex_iterator(all.begin(), all.end(), pair);
             p != std::sregex_iterator(); ++p) {
            points.push_back({std::stod((*p)[1]), std::stod((*p)[2])});
        }
        lines.push_back(points);
    }
    return lines;
}

std::vector<Point> Chart::Dots(std::string_view cls) const {
    std::vector<Point> dots;
    const auto begin = Svg.find("<g class=\"dots " + std::string(cls) + "\">");
    if (begin == std::string::npos) {
        return dots;
    }
    // Cutting out the group first keeps circles elsewhere in the chart from being counted as dots
    // of this class.
    const std::string group = Svg.substr(begin, Svg.find("</g>", begin) - begin);
    const std::regex re("<circle[^>]*>");
    for (auto it = std::sregex_iterator(group.begin(), group.end(), re);
         it != std::sregex_iterator(); ++it) {
        dots.push_back({Attribute(it->str(), "cx"), Attribute(it->str(), "cy")});
    }
    return dots;
}

std::vector<Label> Chart::Texts(std::string_view cls) const {
    std::vector<Label> labels;
    // The captured attributes begin with the space that Attribute needs before a name. The text
    // must be plain, without nested elements, and its entities are not decoded.
    const std::regex re("<text class=\"" + std::string(cls) + "\"([^>]*)>([^<]*)</text>");
    for (auto it = std::sregex_iterator(Svg.begin(), Svg.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::string attributes = (*it)[1];
        labels.push_back({Attribute(attributes, "x"), Attribute(attributes, "y"), (*it)[2]});
    }
    return labels;
}

double Chart::DegreesAt(double y) const {
    return FitOf(Texts("ytick")).At(y);
}

std::vector<Point> Chart::BarsInMillimetres() const {
    // In the result X stays in SVG units while Y is in millimetres. With 0 mm at y 300 and 4 mm at
    // y 200, a bar with y 280 and height 20 reads 0.8 - 0 = 0.8 mm.
    const Fit fit = FitOf(Texts("btick"));
    std::vector<Point> bars;
    const std::regex re("<rect class=\"bar\"[^>]*>");
    for (auto it = std::sregex_iterator(Svg.begin(), Svg.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::string e = it->str();
        const double height = Attribute(e, "height");
        const double top = Attribute(e, "y");
        // A bar stands on the 0 mm line: its height read on the scale.
        bars.push_back(
            {Attribute(e, "x") + Attribute(e, "width") / 2, fit.At(top) - fit.At(top + height)});
    }
    return bars;
}

std::vector<Chart> ChartsOf(const std::string& html) {
    std::vector<Chart> charts;
    std::size_t at = 0;
    while ((at = html.find("<svg class=\"chart\"", at)) != std::string::npos) {
        const std::size_t end = html.find("</svg>", at);
        charts.push_back({html.substr(at, end - at)});
        at = end;
    }
    return charts;
}

// Counts occurrences that do not overlap. The part must hold at least one character, since the
// search moves on by its length.
std::size_t CountOf(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Keeps a stack of open element names: an opening tag pushes, and a closing tag must match the
// top. Names are compared exactly, case included. A tag ends at the next '>', so attribute values
// must have theirs escaped.
std::string NestingFault(const std::string& html) {
    static const std::vector<std::string> kVoid = {"meta", "br", "link", "img", "input", "hr"};
    std::vector<std::string> open;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        const std::size_t end = html.find('>', at);
        if (end == std::string::npos) {
            return "a tag that never ends";
        }
        const std::string tag = html.substr(at + 1, end - at - 1);
        at = end + 1;
        if (tag.starts_with("!")) {
            continue;
        }
        if (tag.starts_with("style")) { // its text holds no markup: skip to its end
            at = html.find("</style>", at);
            if (at == std::string::npos) {
                return "a style that never ends";
            }
            at += 8;
            continue;
        }
        const bool closing = tag.starts_with("/");
        // The search starts at 1 to pass the slash of a closing tag: "/div" gives "div", "a
        // href=..." gives "a" and "br/" gives "br".
        const std::string name =
            tag.substr(closing ? 1 : 0, tag.find_first_of(" /", 1) - (closing ? 1 : 0));
        if (closing) {
            if (open.empty() || open.back() != name) {
                return "</" + name + "> closes " + (open.empty() ? "nothing" : open.back());
            }
            open.pop_back();
        } else if (!tag.ends_with("/") &&
                   std::find(kVoid.begin(), kVoid.end(), name) == kVoid.end()) {
            open.push_back(name);
        }
    }
    return open.empty() ? "" : "<" + open.back() + "> never closed";
}

} // namespace nimbora::test
