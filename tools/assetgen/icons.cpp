// The game's icon: the ship over a dark glowing tile, above a chain of the three
// enemy colours. Vectors only (no blurred halos), so that one drawing serves the
// SVG and every PNG size.
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/constants.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/paint.h"

using paint::RoundedRectPath;
using paint::ShipPath;

namespace {

// The name the desktop entry and the metainfo use for the icon: the app's id,
// set once in the top CMakeLists.txt.
const char kIconName[] = GLOWCHAIN_APP_ID;
// 192 and 512 are also the web page's app icons.
const int kPngSizes[] = {16, 32, 48, 64, 128, 192, 256, 512};
const int kWindowIconSize = 64;

struct Stop {
    double offset, r, g, b, a;
};

void FillRadial(cairo_t* cr, double cx, double cy, double radius, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    for (const Stop& s : stops) cairo_pattern_add_color_stop_rgba(p, s.offset, s.r, s.g, s.b, s.a);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Draws the icon into the square (0, 0)-(128, 128) of cr's user space.
void DrawIcon(cairo_t* cr) {
    // The tile: deep blue, lighter in the middle.
    RoundedRectPath(cr, 4, 4, 120, 120, 22);
    FillRadial(cr, 64, 56, 84, {{0, 0.10, 0.16, 0.34, 1}, {1, 0.02, 0.03, 0.09, 1}});

    // A soft light behind the ship.
    cairo_arc(cr, 64, 56, 50, 0, 2 * kPi);
    FillRadial(cr, 64, 56, 50, {{0, 0.45, 1.00, 0.80, 0.55}, {1, 0.35, 0.85, 1.00, 0}});

    // The ship, a little smaller than its sprite, in the upper part of the tile.
    cairo_save(cr);
    cairo_translate(cr, 64, 54);
    cairo_scale(cr, 0.68, 0.68);
    cairo_translate(cr, -64, -57);
    ShipPath(cr);
    cairo_pattern_t* hull = cairo_pattern_create_linear(0, 10, 0, 104);
    cairo_pattern_add_color_stop_rgba(hull, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(hull, 1, 0.42, 0.96, 0.86, 1);
    cairo_set_source(cr, hull);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(hull);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.72, 1.00, 0.90, 1);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 64, 56);
    cairo_scale(cr, 1, 2);
    cairo_arc(cr, 0, 0, 8, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.10, 0.35, 0.45, 1);
    cairo_fill(cr);
    cairo_restore(cr);

    // The chain: a blue, an amber and a pink enemy joined by a bright line.
    const double dots[3][5] = {
        {30, 100, 0.20, 0.55, 1.00}, {64, 108, 1.00, 0.64, 0.08}, {98, 100, 1.00, 0.55, 0.92}};
    cairo_move_to(cr, dots[0][0], dots[0][1]);
    cairo_line_to(cr, dots[1][0], dots[1][1]);
    cairo_line_to(cr, dots[2][0], dots[2][1]);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_stroke(cr);
    for (const auto& d : dots) {
        cairo_arc(cr, d[0], d[1], 10, 0, 2 * kPi);
        FillRadial(cr, d[0], d[1], 10, {{0, 1, 1, 1, 1}, {0.4, d[2], d[3], d[4], 1}, {1, d[2], d[3], d[4], 0.9}});
    }
}

bool WriteIconPng(int size, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 128.0, size / 128.0);
    DrawIcon(cr);
    cairo_destroy(cr);
    bool ok = WritePng(surface, path);
    cairo_surface_destroy(surface);
    return ok;
}

bool WriteIconSvg(const std::string& path) {
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), 128, 128);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int GenerateIcons(const std::string& dataDir, const std::string& iconDir) {
    int failures = 0;
    auto check = [&](bool ok, const std::string& path) {
        if (ok) return;
        std::printf("assetgen: cannot write %s\n", path.c_str());
        ++failures;
    };
    check(WriteIconPng(kWindowIconSize, dataDir + "/Icon.png"), dataDir + "/Icon.png");
    if (iconDir.empty()) return failures;
    for (int size : kPngSizes) {
        std::string dir = iconDir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::string path = dir + "/" + kIconName + ".png";
        check(MakeDirs(dir) && WriteIconPng(size, path), path);
    }
    std::string dir = iconDir + "/hicolor/scalable/apps";
    std::string path = dir + "/" + kIconName + ".svg";
    check(MakeDirs(dir) && WriteIconSvg(path), path);
    return failures;
}
