/*
 * Builds each icon as a string of SVG from a few fixed shapes. SkyIcon writes the outer element
 * and its label, and Shapes fills it by joining the pieces for the kind of sky. SVG paints in
 * document order, so a piece added later lies over the earlier ones; the order of joining is
 * therefore part of the drawing. The pieces carry class names and no colours.
 */
#include "feeds/pages/SkyIcons.h"

namespace nimbora::feeds {
namespace {

// The shapes, in a 64 x 64 box. A cloud is a union of filled circles, so that it needs no
// outline to read on either theme.
constexpr std::string_view kSun =
    "<g class=\"sun\"><circle cx=\"32\" cy=\"32\" r=\"11\"/>"
    "<g class=\"ray\"><path d=\"M32 8v7M32 49v7M8 32h7M49 32h7M15 15l5 5M44 44l5 5M15 49l5-5"
    "M44 20l5-5\"/></g></g>";
// Sits up and to the left, so that it shows past a cloud. The rays towards the cloud are shorter,
// and the one to the lower right is left out.
constexpr std::string_view kSmallSun =
    "<g class=\"sun\"><circle cx=\"22\" cy=\"22\" r=\"8\"/>"
    "<g class=\"ray\"><path d=\"M22 5v5M22 34v3M5 22h5M34 22h3M10 10l3.5 3.5M30.5 13.5L34 10"
    "M10 34l3.5-3.5\"/></g></g>";
// A crescent: a wide arc of radius 22 one way, then an arc of radius 17 back to the start.
constexpr std::string_view kMoon =
    "<path class=\"moon\" d=\"M40 10a22 22 0 1 0 16 30a17 17 0 0 1-16-30z\"/>";
constexpr std::string_view kSmallMoon =
    "<path class=\"moon\" d=\"M26 6a15 15 0 1 0 11 21a12 12 0 0 1-11-21z\"/>";
// The outer circles and the bar all end at y 46 and span x 13 to 55, which gives the cloud a flat
// base. Moving one piece alone would break that edge.
constexpr std::string_view kCloud =
    "<g class=\"cloud\"><circle cx=\"23\" cy=\"36\" r=\"10\"/><circle cx=\"36\" cy=\"29\" "
    "r=\"13\"/><circle cx=\"47\" cy=\"38\" r=\"8\"/><rect x=\"13\" y=\"36\" width=\"42\" "
    "height=\"10\" rx=\"5\"/></g>";
// The same cloud 8 units higher, its base at y 38; a change to one belongs in both.
constexpr std::string_view kRaisedCloud = // room for what falls from it
    "<g class=\"cloud\"><circle cx=\"23\" cy=\"28\" r=\"10\"/><circle cx=\"36\" cy=\"21\" "
    "r=\"13\"/><circle cx=\"47\" cy=\"30\" r=\"8\"/><rect x=\"13\" y=\"28\" width=\"42\" "
    "height=\"10\" rx=\"5\"/></g>";
constexpr std::string_view kDrops =
    "<path class=\"drop\" d=\"M22 44l-3 8M33 44l-3 8M44 44l-3 8M27.5 54l-2 5M38.5 54l-2 5\"/>";
constexpr std::string_view kDrizzle =
    "<g class=\"drizzle\"><circle cx=\"22\" cy=\"47\" r=\"2\"/><circle cx=\"33\" cy=\"47\" "
    "r=\"2\"/><circle cx=\"44\" cy=\"47\" r=\"2\"/><circle cx=\"27\" cy=\"55\" r=\"2\"/>"
    "<circle cx=\"39\" cy=\"55\" r=\"2\"/></g>";
// Three flakes, each an upright stroke and two slanting ones crossing at its centre: (22,48),
// (42,48) and (32,56).
constexpr std::string_view kFlakes =
    "<path class=\"flake\" d=\"M22 43v10M17.7 45.5l8.6 5M17.7 50.5l8.6-5M42 43v10M37.7 45.5l8.6 "
    "5M37.7 50.5l8.6-5M32 51v10M27.7 53.5l8.6 5M27.7 58.5l8.6-5\"/>";
// Stands at x 44, to the right of the pair in kTwoDrops, so that freezing rain can show both side
// by side.
constexpr std::string_view kOneFlake =
    "<path class=\"flake\" d=\"M44 47v10M39.7 49.5l8.6 5M39.7 54.5l8.6-5\"/>";
constexpr std::string_view kTwoDrops = "<path class=\"drop\" d=\"M22 44l-3 8M32 44l-3 8\"/>";
constexpr std::string_view kBolt =
    "<path class=\"bolt\" d=\"M35 38l-9 13h7l-4 11 13-16h-7l4-8z\"/>";
constexpr std::string_view kFog = "<path class=\"fog\" d=\"M12 46h40M16 53h36M12 60h32\"/>";

// A cloud in front of something: first its outline in the card's colour, so that the shapes
// behind it stay apart from it.
std::string Front(std::string_view cloud) {
    std::string halo(cloud);
    // 13 is the length of the text replaced, quotes included. The cloud passed in must contain
    // exactly this text: if find gave npos, replace would throw.
    halo.replace(halo.find("class=\"cloud\""), 13, "class=\"halo\"");
    return halo + std::string(cloud);
}

std::string Shapes(Sky sky, bool night) {
    // Used by the kinds that show the sun or moon behind a cloud in small form; Clear and
    // MainlyClear take the large one, and the other kinds look the same by day and night.
    const std::string_view behind = night ? kSmallMoon : kSmallSun;
    std::string s;
    switch (sky) {
    case Sky::Clear:
        s = night ? kMoon : kSun;
        break;
    case Sky::MainlyClear:
        s = std::string(night ? kMoon : kSun);
        // The scale applies before the shift: the cloud's x range of 13 to 55 becomes about 23 to
        // 52, leaving much of the sun uncovered.
        s += "<g transform=\"translate(14 18) scale(0.7)\">";
        s += Front(kCloud);
        s += "</g>";
        break;
    case Sky::PartlyCloudy:
        s = std::string(behind) + "<g transform=\"translate(4 4) scale(0.95)\">" + Front(kCloud) +
            "</g>";
        break;
    case Sky::Overcast:
        // The far cloud ends up between y 4.8 and 28.8, so its top shows above the front one,
        // which starts at 16.
        s = "<g class=\"far\" transform=\"translate(10 -8) scale(0.8)\">" + std::string(kCloud) +
            "</g>" + Front(kCloud);
        break;
    case Sky::Fog:
        s = std::string(kRaisedCloud) + std::string(kFog);
        break;
    case Sky::Drizzle:
        s = std::string(kRaisedCloud) + std::string(kDrizzle);
        break;
    case Sky::Rain:
        s = std::string(kRaisedCloud) + std::string(kDrops);
        break;
    case Sky::FreezingRain:
        s = std::string(kRaisedCloud) + std::string(kTwoDrops) + std::string(kOneFlake);
        break;
    case Sky::Snow:
        s = std::string(kRaisedCloud) + std::string(kFlakes);
        break;
    case Sky::RainShowers:
        // Here the cloud needs Front, as something lies behind it; the steady kinds above use the
        // bare cloud.
        s = std::string(behind) + Front(kRaisedCloud) + std::string(kDrops);
        break;
    case Sky::SnowShowers:
        s = std::string(behind) + Front(kRaisedCloud) + std::string(kFlakes);
        break;
    case Sky::Thunderstorm:
        s = std::string(kRaisedCloud) + std::string(kTwoDrops) + std::string(kBolt);
        break;
    case Sky::Unknown:
        s = "<path class=\"fog\" d=\"M20 32h24\"/>";
        break;
    }
    return s;
}

} // namespace

std::string SkyIcon(Sky sky, bool night, int size, std::string_view label) {
    const std::string px = std::to_string(size);
    // The size goes only into width and height. The viewBox stays at 64, so all shapes scale with
    // it.
    std::string svg = "<svg class=\"icon\" viewBox=\"0 0 64 64\" width=\"" + px + "\" height=\"" +
                      px + "\" role=\"img\" aria-label=\"";
    svg += label;
    svg += "\"><title>";
    svg += label;
    svg += "</title>";
    svg += Shapes(sky, night);
    svg += "</svg>";
    return svg;
}

} // namespace nimbora::feeds
