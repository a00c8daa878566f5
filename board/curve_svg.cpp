/*
 * Builds the picture as one string, from the back forward: frame and axis labels, then level marks
 * and curves, then level names and legend. Two sets of units are in play: labels use the outer
 * picture's, while curves go into a nested svg whose viewBox is seconds by total, so points are
 * written unscaled and the browser fits them. Both use the same time span and highest total, which
 * keeps labels in line with curves. CurveSvg drives the helpers, and leaves the second run out
 * throughout when it has no points.
 */
#include "board/curve_svg.h"

#include <algorithm>
#include <cstdio>

#include "base/constants.h"

// Seconds with the milliseconds only where there are some: "41", "300.517".
std::string SecondsText(std::int32_t ms) {
    char text[24];
    if (ms % 1000 == 0) std::snprintf(text, sizeof text, "%d", ms / 1000);
    else std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    std::string s = text;
    // Trailing zeros go: 1500 ms is written "1.500" and ends as "1.5". The loop stops before the
    // point, since a fraction is written only when one of its digits is not zero.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
    }
    return s;
}

namespace {

// The plot inside the picture, in the picture's own units.
constexpr int kWide = 640, kHigh = 300;
constexpr int kLeft = 64, kTop = 24, kPlotWide = 560, kPlotHigh = 220;
constexpr int kBottom = kTop + kPlotHigh;
const char kRunColour[] = "#66ffcc";
const char kOtherColour[] = "#ff8ce6";

// An empty curve gives 0, which CurveSvg raises to 1.
std::int32_t Highest(const sRunCurve& c) {
    std::int32_t top = 0;
    for (const sCurvePoint& p : c.points) top = std::max(top, p.total);
    return top;
}

// The curve in the plot's own units: seconds across, the total up.
std::string Polyline(const sRunCurve& c, const char* cls, const char* colour) {
    std::string points;
    points.reserve(c.points.size() * 12);
    for (const sCurvePoint& p : c.points) {
        if (!points.empty()) points += ' ';
        points += SecondsText(p.ms) + "," + std::to_string(p.total);
    }
    // The plot is stretched unevenly, so without non-scaling-stroke the line's width would vary
    // with its direction.
    return std::string("<polyline class=\"") + cls + "\" points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"2\" stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\"/>\n";
}

// A level advance: a line across the plot at its time.
std::string LevelMarks(const sRunCurve& c, const char* cls, const char* colour, std::int32_t high) {
    // high is the top of the shared axis, not this curve's own highest, so each mark spans the
    // whole plot.
    std::string marks;
    for (const sLevelTime& t : CurveLevelTimes(c)) {
        const std::string x = SecondsText(t.ms);
        marks += std::string("<line class=\"") + cls + "\" data-level=\"" + std::to_string(t.level) + "\" x1=\"" + x +
                 "\" y1=\"0\" x2=\"" + x + "\" y2=\"" + std::to_string(high) + "\" stroke=\"" + colour +
                 "\" stroke-width=\"1\" stroke-dasharray=\"4 3\" vector-effect=\"non-scaling-stroke\"/>\n";
    }
    return marks;
}

// words go into the markup as they are, so a caller passes text that is already escaped. y is the
// baseline of the letters.
std::string Text(double x, double y, const std::string& words, const char* anchor = "start",
                 const char* colour = "#e6f0ff") {
    char at[64];
    std::snprintf(at, sizeof at, "x=\"%.1f\" y=\"%.1f\"", x, y);
    return std::string("<text ") + at + " fill=\"" + colour + "\" font-size=\"15\" text-anchor=\"" + anchor + "\">" +
           words + "</text>\n";
}

}  // namespace

std::string CurveSvg(const sRunCurve& run, const sRunCurve* other, const std::string& otherLabel) {
    const bool two = other != nullptr && !other->points.empty();
    // The game's length: its last frame ends a little past it, drawn just beyond the plot's edge.
    const std::int32_t across = kQuitMs;
    // At least 1: with no total above 0 the nested viewBox would have no height, and SVG then
    // draws nothing in it.
    const std::int32_t high = std::max({std::int32_t{1}, Highest(run), two ? Highest(*other) : 0});
    const std::string acrossText = SecondsText(across), highText = std::to_string(high);
    std::string svg = "<svg class=\"curve\" viewBox=\"0 0 " + std::to_string(kWide) + " " + std::to_string(kHigh) +
                      "\" width=\"100%\" role=\"img\" aria-labelledby=\"curve-title\">\n"
                      "<title id=\"curve-title\">The total over the game: this run" +
                      std::string(two ? " and " + otherLabel : "") + "</title>\n";
    svg += "<rect x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTop) + "\" width=\"" +
           std::to_string(kPlotWide) + "\" height=\"" + std::to_string(kPlotHigh) +
           "\" fill=\"#151a2e\" stroke=\"#3a4570\"/>\n";
    // A mark every minute along the bottom.
    for (std::int32_t ms = 60000; ms + 30000 <= across; ms += 60000) {
        // With across at 306000 the marks fall at 60, 120, 180 and 240 s; 300 s is left out, being
        // too near the end's own label. The first lies at 64 + 560 * 60000 / 306000, about 173.8.
        const double x = kLeft + static_cast<double>(kPlotWide) * ms / across;
        svg += Text(x, kBottom + 16, SecondsText(ms) + " s", "middle", "#8a96c0");
    }
    svg += Text(kLeft, kBottom + 16, "0 s", "middle");
    svg += Text(kLeft + kPlotWide, kBottom + 16, acrossText + " s", "middle");
    svg += Text(kLeft - 6, kBottom, "0", "end");
    svg += Text(kLeft - 6, kTop + 10, highText, "end");
    // The plot in the curves' own units, turned so that totals go up.
    svg += "<svg class=\"plot\" x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTop) + "\" width=\"" +
           std::to_string(kPlotWide) + "\" height=\"" + std::to_string(kPlotHigh) + "\" viewBox=\"0 0 " + acrossText +
           " " + highText + "\" preserveAspectRatio=\"none\" overflow=\"visible\">\n<g transform=\"matrix(1 0 0 -1 0 " + highText + ")\">\n";
    // The other run goes in first, so that this run's line stays on top where they cross. Inside
    // the group a total t lands at high - t: 0 on the bottom edge, high on the top.
    if (two) svg += LevelMarks(*other, "other-level", kOtherColour, high) + Polyline(*other, "other", kOtherColour);
    svg += LevelMarks(run, "run-level", kRunColour, high) + Polyline(run, "run", kRunColour);
    svg += "</g>\n</svg>\n";
    // The run's levels named above the plot.
    for (const sLevelTime& t : CurveLevelTimes(run)) {
        // The names stay outside the nested svg, whose uneven stretch would distort letters. The
        // scale matches its viewBox, so a name sits over its mark: halfway through the game, x is
        // 64 + 280 = 344.
        const double x = kLeft + static_cast<double>(kPlotWide) * t.ms / across;
        svg += Text(x, kTop - 6, "L" + std::to_string(t.level), "middle", kRunColour);
    }
    // The baseline is 288, clear of the time labels at 260.
    const int legend = kHigh - 12;
    svg += "<rect x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(legend - 9) +
           "\" width=\"14\" height=\"4\" fill=\"" + kRunColour + "\"/>\n";
    svg += Text(kLeft + 20, legend, "this run");
    if (two) {
        svg += "<rect x=\"" + std::to_string(kLeft + 120) + "\" y=\"" + std::to_string(legend - 9) +
               "\" width=\"14\" height=\"4\" fill=\"" + kOtherColour + "\"/>\n";
        svg += Text(kLeft + 140, legend, otherLabel);
    }
    return svg + "</svg>\n";
}

