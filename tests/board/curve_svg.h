// Reading back the curves a board's page draws: each polyline's points and
// level marks by class, and the plot's own axes.
#pragma once

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

struct sDrawnPoint {
    double seconds = 0;
    long total = 0;
    bool operator==(const sDrawnPoint& o) const { return seconds == o.seconds && total == o.total; }
};

// The points of the polyline of that class, in the order drawn; empty when there is none.
inline std::vector<sDrawnPoint> DrawnCurve(const std::string& svg, const std::string& cls) {
    std::vector<sDrawnPoint> points;
    const std::regex line("<polyline class=\"" + cls + "\" points=\"([^\"]*)\"");
    std::smatch m;
    if (!std::regex_search(svg, m, line)) return points;
    const std::string text = m[1];
    static const std::regex point(R"(([0-9.]+),(-?[0-9]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), point); it != std::sregex_iterator(); ++it)
        points.push_back({std::atof((*it)[1].str().c_str()), std::atol((*it)[2].str().c_str())});
    return points;
}

// How many polylines the picture holds.
inline std::size_t DrawnCurves(const std::string& svg) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) ++n;
    return n;
}

// Each level mark of that class: the level and its second.
inline std::vector<std::pair<int, double>> DrawnLevels(const std::string& svg, const std::string& cls) {
    std::vector<std::pair<int, double>> marks;
    const std::regex mark("<line class=\"" + cls + "\" data-level=\"([0-9]+)\" x1=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), mark); it != std::sregex_iterator(); ++it)
        marks.emplace_back(std::atoi((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str()));
    return marks;
}

// The plot's axes, seconds across and the total up: its viewBox's width and height.
inline std::pair<double, long> DrawnAxes(const std::string& svg) {
    static const std::regex plot(R"re(<svg class="plot"[^>]* viewBox="0 0 ([0-9.]+) ([0-9]+)")re");
    std::smatch m;
    if (!std::regex_search(svg, m, plot)) return {0, 0};
    return {std::atof(m[1].str().c_str()), std::atol(m[2].str().c_str())};
}
