// The sprites: glowing shapes on a transparent ground, drawn additively by the
// game over its dark backdrop.
#include <cmath>
#include <memory>

#include "tools/assetgen/images.h"

namespace paint {

// The outline at size 44 and the filled core at 26 share the centre (64, 64), and each pair in the
// last argument is one halo, blur first and then alpha. The drawing goes to the context handed in
// as c, not to cv->cr, so that PaintGlowing can make the halos from it.
CanvasPtr MakeEnemy(const ColourKind& kind) {
    auto cv = std::make_unique<Canvas>(128, 128);
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     ShapePath(c, kind.shape, 64, 64, 44);
                     SetColour(c, kind.colour);
                     cairo_set_line_width(c, 6);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     cairo_stroke(c);
                     // cairo_stroke has emptied the path, so the core starts from a fresh one and
                     // the outline is not filled along with it.
                     ShapePath(c, kind.shape, 64, 64, 26);
                     FillWith(c, CoreGradient(64, 64, 26, kind.colour));
                 },
                 {{12, 1.0}, {4, 0.8}});
    // A hot white centre makes the enemy read as a light source.
    RadialLight(cv->cr, 64, 64, 10, {{0, kWhite, 1}, {1, kWhite, 0}});
    // Comes after the last drawing, so that it works on the finished pixels, halos and centre
    // light included.
    FadeEdges(cv->surface);
    return cv;
}

CanvasPtr MakeDangerDot(const ColourKind& kind) {
    auto cv = std::make_unique<Canvas>(64, 64);
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     // A circle is drawn at 16 and any other shape at 19, while the gradient keeps
                     // its radius of 17 for both.
                     ShapePath(c, kind.shape, 32, 32, kind.shape == Shape::Circle ? 16 : 19);
                     FillWith(c, CoreGradient(32, 32, 17, kind.colour));
                 },
                 {{6, 1.0}, {2.5, 0.9}});
    FadeEdges(cv->surface);
    return cv;
}

// A spawn: a ring portal with its colour's shape at the heart. The plain one
// (grey, dimmer) is shown until the spawn releases its first wave of a level.
CanvasPtr MakeSpawn(const Rgb& colour, Shape shape, double strength) {
    // strength scales the alpha of the inner light, rings, spokes and outline: at 0.5 the spokes
    // get 0.4 and the light starts at 0.225. The core's gradient takes only the colour.
    auto cv = std::make_unique<Canvas>(256, 256);
    cairo_t* cr = cv->cr;
    // Soft inner light.
    RadialLight(cr, 128, 128, 84, {{0, colour, 0.45 * strength}, {1, colour, 0.0}});
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                     SetColour(c, colour, strength);
                     cairo_set_line_width(c, 4);
                     cairo_arc(c, 128, 128, 100, 0, 2 * kPi);
                     // Cairo reads width and colour when it strokes, not when the path is built,
                     // so each part is stroked before the next one changes them.
                     cairo_stroke(c);
                     // Segmented inner ring.
                     cairo_set_line_width(c, 7);
                     for (int i = 0; i < 12; ++i) {
                         // Segments repeat every 0.524 radians; each starts 0.08 in and is 0.264
                         // long, leaving a gap of 0.26. At radius 84 that is 22 pixels of arc and
                         // 22 of gap, of which the round caps take 3.5 at each end.
                         double a0 = i * 2 * kPi / 12 + 0.08, a1 = a0 + 2 * kPi / 12 - 0.26;
                         // Without a new sub-path cairo_arc would draw a line from the end of the
                         // last segment to the start of this one, closing the gaps.
                         cairo_new_sub_path(c);
                         cairo_arc(c, 128, 128, 84, a0, a1);
                     }
                     SetColour(c, Mix(colour, kWhite, 0.2), strength);
                     cairo_stroke(c);
                     // Six short spokes between the rings.
                     cairo_set_line_width(c, 3);
                     for (int i = 0; i < 6; ++i) {
                         // Spokes stand at 30, 90, 150 degrees and so on, each in line with a gap
                         // of the segmented ring. They end at radius 76, short of that ring's
                         // inner edge at 80.5.
                         double a = i * kPi / 3 + kPi / 6;
                         cairo_move_to(c, 128 + std::cos(a) * 66, 128 + std::sin(a) * 66);
                         cairo_line_to(c, 128 + std::cos(a) * 76, 128 + std::sin(a) * 76);
                     }
                     SetColour(c, colour, 0.8 * strength);
                     cairo_stroke(c);
                     ShapePath(c, shape, 128, 128, 34);
                     cairo_set_line_width(c, 6);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     SetColour(c, Mix(colour, kWhite, 0.35), strength);
                     // Keeps the path, so the same shape can be filled below without building it
                     // again; the fill then lies over the inner half of the outline.
                     cairo_stroke_preserve(c);
                     cairo_pattern_t* core = CoreGradient(128, 128, 30, colour);
                     cairo_set_source(c, core);
                     // The context holds its own reference to the source, so ours can be dropped
                     // before the fill uses it.
                     cairo_pattern_destroy(core);
                     cairo_fill(c);
                 },
                 {{16, 0.9}, {5, 0.7}});
    FadeEdges(cv->surface);
    return cv;
}

// The player's ship, nose up: a swept arrowhead (ShipPath) with a bright canopy.
CanvasPtr MakeShip() {
    auto cv = std::make_unique<Canvas>(128, 128);
    cairo_t* cr = cv->cr;
    // Engine glow below the tail.
    RadialLight(cr, 64, 104, 18, {{0, kWhite, 0.9}, {0.4, kCyan, 0.6}, {1, kCyan, 0}});
    // The hull comes after the engine glow and so covers it where the two overlap.
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     ShipPath(c);
                     // The gradient runs straight down, so only the y values matter: white at y
                     // 10, mint and cyan at y 104.
                     cairo_pattern_t* hull = cairo_pattern_create_linear(0, 10, 0, 104);
                     AddStop(hull, 0, kWhite, 0.95);
                     AddStop(hull, 1, Mix(kMint, kCyan, 0.3), 0.7);
                     cairo_set_source(c, hull);
                     cairo_pattern_destroy(hull);
                     cairo_fill_preserve(c);
                     cairo_set_line_width(c, 3.5);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     SetColour(c, Mix(kMint, kWhite, 0.5));
                     cairo_stroke(c);
                 },
                 {{10, 0.8}, {3.5, 0.6}});
    // Canopy.
    cairo_save(cr);
    // The circle of radius 7 becomes an ellipse 14 wide and 28 high, from y 42 to y 70. The move
    // must come before the scale, or the centre's y would be doubled too.
    cairo_translate(cr, 64, 56);
    cairo_scale(cr, 1, 2);
    cairo_arc(cr, 0, 0, 7, 0, 2 * kPi);
    // The path is not part of the saved state: the ellipse survives the restore, and only the
    // matrix goes back. The fill below is outside PaintGlowing, so the canopy gets no halo.
    cairo_restore(cr);
    SetColour(cr, Rgb{0.1, 0.35, 0.45}, 0.9);
    cairo_fill(cr);
    FadeEdges(cv->surface);
    return cv;
}

CanvasPtr MakeAim() {
    auto cv = std::make_unique<Canvas>(128, 128);
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                     SetColour(c, Mix(kMint, kWhite, 0.55));
                     cairo_set_line_width(c, 4);
                     for (int i = 0; i < 4; ++i) {
                         // The arcs sit on the diagonals and span 1.1 radians each. That leaves
                         // gaps of 0.47 on the axes, about 17 pixels at radius 36, through which
                         // the cross lines pass from radius 26 to 48.
                         double a = i * kPi / 2 + kPi / 4;
                         cairo_new_sub_path(c);
                         cairo_arc(c, 64, 64, 36, a - 0.55, a + 0.55);
                     }
                     cairo_stroke(c);
                     cairo_set_line_width(c, 5);
                     for (int i = 0; i < 4; ++i) {
                         double a = i * kPi / 2;
                         cairo_move_to(c, 64 + std::cos(a) * 26, 64 + std::sin(a) * 26);
                         cairo_line_to(c, 64 + std::cos(a) * 48, 64 + std::sin(a) * 48);
                     }
                     cairo_stroke(c);
                     cairo_arc(c, 64, 64, 4, 0, 2 * kPi);
                     cairo_fill(c);
                 },
                 {{6, 0.9}, {2, 0.6}});
    FadeEdges(cv->surface);
    return cv;
}

// Corner brackets drawn over an enemy in the selection chain.
CanvasPtr MakeMarker() {
    auto cv = std::make_unique<Canvas>(128, 128);
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     cairo_set_line_width(c, 7);
                     for (int sx = -1; sx <= 1; sx += 2) {
                         for (int sy = -1; sy <= 1; sy += 2) {
                             // The signs pick one corner each. For sx 1 and sy -1 the line goes
                             // from (112, 38) to (112, 16) and on to (90, 16). The move_to starts
                             // a new sub-path, so one stroke can draw the four brackets
                             // unconnected.
                             cairo_move_to(c, 64 + sx * 48, 64 + sy * 26);
                             cairo_line_to(c, 64 + sx * 48, 64 + sy * 48);
                             cairo_line_to(c, 64 + sx * 26, 64 + sy * 48);
                         }
                     }
                     SetColour(c, kWhite);
                     cairo_stroke(c);
                 },
                 {{6, 1.0}, {2, 0.7}});
    FadeEdges(cv->surface);
    return cv;
}

// The homing missile: a white-hot spark with four short rays.
CanvasPtr MakeMissile() {
    auto cv = std::make_unique<Canvas>(64, 64);
    cairo_t* cr = cv->cr;
    RadialLight(cr, 32, 32, 24, {{0, kWhite, 1}, {0.25, kCyan, 0.8}, {1, kCyan, 0}});
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                     for (int i = 0; i < 2; ++i) {
                         // Each gradient must run along its own line, so the two lines need
                         // separate sources and separate strokes. Fading to nothing at both ends
                         // turns each line into two rays and hides its caps.
                         cairo_pattern_t* ray =
                             i == 0 ? cairo_pattern_create_linear(6, 0, 58, 0)
                                    : cairo_pattern_create_linear(0, 6, 0, 58);
                         AddStop(ray, 0, kWhite, 0);
                         AddStop(ray, 0.5, kWhite, 1);
                         AddStop(ray, 1, kWhite, 0);
                         if (i == 0) {
                             cairo_move_to(c, 6, 32);
                             cairo_line_to(c, 58, 32);
                         } else {
                             cairo_move_to(c, 32, 6);
                             cairo_line_to(c, 32, 58);
                         }
                         cairo_set_line_width(c, 2.5);
                         cairo_set_source(c, ray);
                         cairo_pattern_destroy(ray);
                         cairo_stroke(c);
                     }
                     cairo_arc(c, 32, 32, 6, 0, 2 * kPi);
                     SetColour(c, kWhite);
                     cairo_fill(c);
                 },
                 {{3, 0.8}});
    FadeEdges(cv->surface);
    return cv;
}

// A shield dot: a soft bead with a white centre.
CanvasPtr MakeShieldDot(const Rgb& tint, double strength) {
    auto cv = std::make_unique<Canvas>(32, 32);
    // The light reaches zero at radius 15, one pixel inside the canvas edge, so nothing is cut off
    // there.
    RadialLight(cv->cr, 16, 16, 15,
                {{0, kWhite, strength}, {0.3, tint, strength}, {0.6, tint, 0.35 * strength}, {1, tint, 0}});
    return cv;
}

// The spawn particles' image: a round white haze, brightest in the middle.
CanvasPtr MakeAimCircle() {
    auto cv = std::make_unique<Canvas>(128, 128);
    cairo_pattern_t* p = cairo_pattern_create_radial(64, 64, 0, 64, 64, 63);
    for (int i = 0; i <= 16; ++i) {
        double t = i / 16.0;
        // The factor 1 - t * t brings the alpha to exactly 0 at the rim, where the exponential
        // alone would leave about 0.011 and a visible edge. Halfway out, at t 0.5, the alpha is
        // 0.325 * 0.75, about 0.24.
        double a = std::exp(-t * t * 4.5) * (1 - t * t);
        AddStop(p, t, kWhite, a);
    }
    cairo_arc(cv->cr, 64, 64, 63, 0, 2 * kPi);
    FillWith(cv->cr, p);
    return cv;
}

// Draws the sprite as a square of side size centred on (cx, cy). A 128 pixel sprite at size 64
// around (100, 100) is moved to (68, 68) and then scaled by 0.5; the move comes first, so it
// counts in the caller's units.
void PaintSprite(cairo_t* cr, const Canvas& sprite, double cx, double cy, double size,
                 double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    cairo_scale(cr, size / sprite.w, size / sprite.h);
    cairo_set_source_surface(cr, sprite.surface, 0, 0);
    // The filter belongs to the source pattern that the line above has just created, so it cannot
    // be set any earlier.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace paint
