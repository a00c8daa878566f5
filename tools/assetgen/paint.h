// The painting helpers every image of the generator is made with: colours,
// the canvas, blur and glow, the shapes, and glowing text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/constants.h"

namespace paint {

struct Rgb {
    double r, g, b;
};

// The three enemy colours: a blue, an orange-yellow and a pale pink-white, far
// apart in lightness as well as hue so that they stay apart for players who
// do not tell red from green; each also has its own shape.
const Rgb kBlue{0.20, 0.55, 1.00};
const Rgb kAmber{1.00, 0.64, 0.08};
const Rgb kPink{1.00, 0.55, 0.92};
const Rgb kWhite{1.00, 1.00, 1.00};
const Rgb kMint{0.45, 1.00, 0.80};
const Rgb kCyan{0.35, 0.85, 1.00};
const Rgb kGold{1.00, 0.85, 0.45};
const Rgb kGrey{0.72, 0.76, 0.86};

enum class Shape { Circle, Triangle, Star };

struct ColourKind {
    const char* name;
    Rgb colour;
    Shape shape;
};
// Colour codes 1, 2 and 3 of the game, in that order.
const ColourKind kKinds[3] = {
    {"Blue", kBlue, Shape::Circle},
    {"Amber", kAmber, Shape::Triangle},
    {"Pink", kPink, Shape::Star},
};

Rgb Mix(const Rgb& a, const Rgb& b, double t);
void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double offset, const Rgb& c, double alpha);

// Small deterministic generator for scattered decoration.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double Uniform() { return (Next() & 0xFFFFFF) / double(0x1000000); }
};

// An image surface with its drawing context.
class Canvas {
public:
    Canvas(int width, int height)
        : w(width),
          h(height),
          surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr(cairo_create(surface)) {
        // Unhinted outlines: the same shapes whatever the font configuration says.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int w, h;
    cairo_surface_t* surface;
    cairo_t* cr;
};
using CanvasPtr = std::unique_ptr<Canvas>;

// Three passes of a box blur on every channel of a premultiplied surface,
// close to a gaussian of the given sigma. Outside the image counts as clear;
// only the part that the blur can reach from visible pixels is worked on.
void Blur(cairo_surface_t* surface, double sigma);

struct Glow {
    double sigma;
    double alpha;
};

// Draws shape into a layer with cr's transform, then paints blurred copies of
// it onto cr as a halo and the sharp layer on top.
void PaintGlowing(cairo_t* cr, const std::function<void(cairo_t*)>& shape,
                  std::initializer_list<Glow> glows, double sharpAlpha = 1.0);

// Fades a sprite to nothing towards its border, so no glow is cut off by the
// edge of the quad it is drawn on.
void FadeEdges(cairo_surface_t* surface);

// Paths of the three colour shapes, centred, of outer radius r.
void ShapePath(cairo_t* cr, Shape shape, double cx, double cy, double r);
// The outline of the player's ship in a 128-unit square, nose up; the sprite and
// the icons are drawn around it.
void ShipPath(cairo_t* cr);
// A closed rectangle with corners rounded to radius r, as a new sub-path.
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

cairo_pattern_t* CoreGradient(double cx, double cy, double r, const Rgb& c);
// Fills the current path with p, and destroys p.
void FillWith(cairo_t* cr, cairo_pattern_t* p);

struct Stop {
    double offset;
    Rgb colour;
    double alpha;
};

// A round soft light: a disc filled with a radial gradient from its centre.
void RadialLight(cairo_t* cr, double cx, double cy, double r, std::initializer_list<Stop> stops);

// Text (tools/assetgen/text.cpp).
void SetFont(cairo_t* cr, double size, bool bold = true, const char* family = "DejaVu Sans");
double TextAdvance(cairo_t* cr, const std::string& text);
// The largest size up to size at which the text fits in width.
double FittedSize(cairo_t* cr, const std::string& text, double size, double width, bool bold);
// Adds the outline of text, centred on cx, with its baseline at y.
void CenteredTextPath(cairo_t* cr, const std::string& text, double cx, double y);
// A line of glowing text: the fill fades from top to bottom between two colours.
void GlowText(cairo_t* cr, const std::string& text, double size, double cx, double y,
              const Rgb& top, const Rgb& bottom, const Rgb& glow, double glowSigma,
              double glowAlpha = 0.9, bool bold = true);

}  // namespace paint
