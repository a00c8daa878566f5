// Every image of the game, drawn with cairo: sprites are glowing shapes on a
// transparent ground (the game draws them additively over a dark backdrop),
// the splash screen is opaque, captions and digits are light text on nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1 and are not multiplied by alpha: cairo does that when it draws, so a
// colour is passed on as it stands and its opacity travels beside it.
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
    // Goes into the file names that GenerateImages writes, as in EnemyBlue.png and SpawnBlue.png,
    // so a change here renames three images per colour.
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

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void AddStop(cairo_pattern_t* p, double offset, const Rgb& c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

// Small deterministic generator for scattered decoration.
struct Random {
    // Must not start at 0: shifts and exclusive-ors of zero stay zero, and Next would return 0 for
    // ever.
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed) {}
    // A 32-bit xorshift step. The type has to stay exactly 32 bits wide, since the left shifts
    // rely on the high bits falling off; the returned value is also the state for the next call.
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Takes the low 24 bits and divides by 2 to the 24th, so the result can be 0 but stays below
    // 1. Each call moves the state on by one step.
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
        // With hinting off, a text's advance grows in proportion to the font size. FittedSize
        // depends on that when it computes a smaller size from one measurement.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        // The context keeps its own copy of the options, so this one can go at once.
        cairo_font_options_destroy(options);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // The destructor gives back both cairo handles, so a copy would release them twice. Canvases
    // are handed around as CanvasPtr instead.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Declaration order matters here: members are initialised in this order, and cr is created
    // from surface, so surface has to stand before it.
    int w, h;
    cairo_surface_t* surface;
    cairo_t* cr;
};
using CanvasPtr = std::unique_ptr<Canvas>;

// Three passes of a box blur on every channel of a premultiplied surface,
// close to a gaussian of the given sigma. Outside the image counts as clear;
// only the part that the blur can reach from visible pixels is worked on.
void Blur(cairo_surface_t* surface, double sigma) {
    // Three boxes of half-width r have a joint variance of r * (r + 1), a sigma close to r + 0.5,
    // hence the subtraction. Sigma 2.5 gives radius 2, whose true sigma is the root of 6, about
    // 2.45. The floor of 1 keeps small sigmas from turning into no blur at all.
    const int radius = std::max(1, int(std::lround(sigma - 0.5)));
    // Cairo has to finish pending drawing before the pixels are touched directly; mark_dirty at
    // the end tells it that they changed.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);

    // Starts as an inside-out box, so the first visible pixel sets all four sides. If x1 is still
    // -1 after the scan, nothing was visible.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            // ARGB32 keeps alpha in the top eight bits of the pixel word. The surface is
            // premultiplied, so a pixel with alpha 0 carries no colour either and can be left out
            // of the box.
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return;
    // Each of the three passes spreads light by radius pixels, so nothing gets further than 3 *
    // radius; one more pixel is margin. The box is then clipped to the image.
    const int reach = 3 * radius + 1;
    x0 = std::max(0, x0 - reach), y0 = std::max(0, y0 - reach);
    x1 = std::min(w - 1, x1 + reach), y1 = std::min(h - 1, y1 + reach);
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;

    // Floats, so that six passes over the data do not add up rounding errors of whole byte steps.
    // tmp holds one line and is sized for the longer direction, because rows and columns share it.
    std::vector<float> px(size_t(bw) * bh * 4), tmp(size_t(std::max(bw, bh)) * 4);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            for (int c = 0; c < 4; ++c)
                px[(size_t(y) * bw + x) * 4 + c] = data[size_t(y + y0) * stride + (x + x0) * 4 + c];

    const float scale = 1.0f / float(2 * radius + 1);
    // Blurs one line of n pixels in place. start and step count floats, so the same code walks a
    // row (step 4) or a column (step bw * 4). A running sum slides along the line, which makes the
    // cost independent of the radius.
    auto blurLine = [&](size_t start, size_t step, int n) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                // The window around pixel 0 reaches from -radius to radius; its left half lies
                // outside and adds nothing, so the sum starts with pixels 0 to radius.
                for (int i = 0; i <= radius && i < n; ++i) sum += px[start + i * step + c];
                for (int i = 0; i < n; ++i) {
                    // Written to tmp, not px, because the sum still has to subtract the unblurred
                    // values later. The scale is that of a full window even at the ends. With
                    // radius 1, a lone 255 at pixel 0 gives 85, 85, 0: the third share falls off
                    // the line.
                    tmp[i * 4 + c] = sum * scale;
                    int add = i + radius + 1, drop = i - radius;
                    if (add < n) sum += px[start + add * step + c];
                    if (drop >= 0) sum -= px[start + drop * step + c];
                }
            }
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 4; ++c) px[start + i * step + c] = tmp[i * 4 + c];
        }
    };
    // A box blur splits into two directions: rows first, then columns over the blurred rows.
    for (int y = 0; y < bh; ++y) blurLine(size_t(y) * bw * 4, 4, bw);
    for (int x = 0; x < bw; ++x) blurLine(size_t(x) * 4, size_t(bw) * 4, bh);

    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            const float* p = &px[(size_t(y) * bw + x) * 4];
            // The running sum can drift slightly below 0 or above 255, so alpha is clamped first
            // and then serves as the ceiling for the colours. Byte 3 is alpha in the little-endian
            // layout of ARGB32.
            float a = std::min(255.0f, std::max(0.0f, p[3]));
            for (int c = 0; c < 4; ++c) {
                float v = std::min(a, std::max(0.0f, p[c]));  // stay premultiplied
                // Adding 0.5 rounds to the nearest value. The largest possible input, 255.5, is
                // cut back to 255, so the byte does not wrap.
                data[size_t(y + y0) * stride + (x + x0) * 4 + c] = uint8_t(v + 0.5f);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

struct Glow {
    // In pixels of the target surface, not in cr's units: Blur works after the transform, so a
    // halo stays round even where the drawing is stretched.
    double sigma;
    double alpha;
};

// Draws shape into a layer with cr's transform, then paints blurred copies of
// it onto cr as a halo and the sharp layer on top.
void PaintGlowing(cairo_t* cr, const std::function<void(cairo_t*)>& shape,
                  std::initializer_list<Glow> glows, double sharpAlpha = 1.0) {
    // The layers take the target's size so that one matrix puts the shape on the same pixels in
    // both. The target must be an image surface, as its width and height are read that way. Each
    // call allocates a full-size layer and one more canvas per glow.
    cairo_surface_t* target = cairo_get_target(cr);
    const int w = cairo_image_surface_get_width(target);
    const int h = cairo_image_surface_get_height(target);
    Canvas layer(w, h);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The transform is all that the layer inherits from cr. Line width, font, colour and dashes
    // start from the defaults of a new Canvas, so the shape callback has to set what it needs;
    // what it sets does not leak back into cr.
    cairo_set_matrix(layer.cr, &m);
    shape(layer.cr);
    cairo_surface_flush(layer.surface);

    cairo_save(cr);
    // The layer already holds transformed pixels. Painting it through cr's matrix would apply the
    // transform a second time.
    cairo_identity_matrix(cr);
    for (const Glow& g : glows) {
        Canvas halo(w, h);
        // Blur changes its surface in place, so each halo starts from a fresh copy of the sharp
        // layer instead of from the previous halo.
        cairo_set_source_surface(halo.cr, layer.surface, 0, 0);
        cairo_paint(halo.cr);
        cairo_surface_flush(halo.surface);
        Blur(halo.surface, g.sigma);
        cairo_set_source_surface(cr, halo.surface, 0, 0);
        cairo_paint_with_alpha(cr, g.alpha);
    }
    cairo_set_source_surface(cr, layer.surface, 0, 0);
    // Comes last so the sharp shape lies over its halos. An empty glow list leaves just this step;
    // sharpAlpha 0 leaves just the halos. GlowText uses both forms.
    cairo_paint_with_alpha(cr, sharpAlpha);
    cairo_restore(cr);
}

// Fades a sprite to nothing towards its border, so no glow is cut off by the
// edge of the quad it is drawn on.
void FadeEdges(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Measured from pixel centres and scaled to -1 to 1, so the fade is symmetric and r is
            // 1 where the inscribed circle touches the border.
            double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
            double r = std::sqrt(dx * dx + dy * dy);
            // Full strength up to r 0.78, nothing from r 1 outwards, which clears the corners. On
            // a 128 pixel sprite the fade starts about 50 pixels from the centre. At r 0.89, t and
            // k are both 0.5 and the pixel is halved.
            double t = std::min(1.0, std::max(0.0, (1.0 - r) / 0.22));
            // The curve is flat at both ends, so the fade shows no ring where it starts or stops.
            double k = t * t * (3 - 2 * t);
            for (int c = 0; c < 4; ++c) {
                unsigned char& v = data[y * stride + x * 4 + c];
                // The four bytes are scaled by the same factor and rounded the same way, so no
                // colour ends up above its alpha and the pixel stays premultiplied.
                v = uint8_t(std::lround(v * k));
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Paths of the three colour shapes, centred, of outer radius r.
void ShapePath(cairo_t* cr, Shape shape, double cx, double cy, double r) {
    // Without this, cairo_arc would draw a line to the circle from wherever the current point was
    // left.
    cairo_new_sub_path(cr);
    switch (shape) {
        case Shape::Circle:
            // The circle is drawn smaller than r, which the tips of the other two shapes reach: an
            // r of 44 gives a circle of radius 37.84.
            cairo_arc(cr, cx, cy, r * 0.86, 0, 2 * kPi);
            break;
        case Shape::Triangle: {
            // Pointing up, lowered a little so it looks centred.
            double oy = cy + r * 0.12;
            for (int i = 0; i < 3; ++i) {
                // Minus a quarter turn points up, because y grows downwards.
                double a = -kPi / 2 + i * 2 * kPi / 3;
                double x = cx + std::cos(a) * r, y = oy + std::sin(a) * r;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            break;
        }
        case Shape::Star:
            for (int i = 0; i < 8; ++i) {
                double a = -kPi / 2 + i * kPi / 4;
                // Even corners are the tips and odd ones the notches, so eight corners make a star
                // with four points: up, right, down and left.
                double rr = (i % 2 == 0) ? r : r * 0.42;
                double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            break;
    }
}

// The caller owns the returned pattern and must hand it to FillWith or destroy it. Past r the last
// stop carries on, cairo's default for gradients, so a shape may reach beyond the gradient:
// MakeDangerDot fills a shape of radius 19 with a gradient of 17.
cairo_pattern_t* CoreGradient(double cx, double cy, double r, const Rgb& c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    AddStop(p, 0.0, kWhite, 1.0);
    AddStop(p, 0.35, Mix(kWhite, c, 0.45), 1.0);
    AddStop(p, 1.0, c, 0.85);
    return p;
}

// Fills the current path, clears it and takes over the caller's reference to p, which must not be
// used afterwards. Where the path is needed again, as in MakeShip and MakeSpawn, the same steps
// are written out with a preserving call.
void FillWith(cairo_t* cr, cairo_pattern_t* p) {
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

struct Stop {
    // From 0 at the centre to 1 at the rim.
    double offset;
    Rgb colour;
    double alpha;
};

// A round soft light: a disc filled with a radial gradient from its centre.
void RadialLight(cairo_t* cr, double cx, double cy, double r, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    for (const Stop& s : stops) AddStop(p, s.offset, s.colour, s.alpha);
    // Added to the current path, so that path must be empty on entry. The callers end their stops
    // with alpha 0, which hides the rim of the disc.
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    FillWith(cr, p);
}

// ---- Text ---------------------------------------------------------------

void SetFont(cairo_t* cr, double size, bool bold = true, const char* family = "DejaVu Sans") {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Measures with the font now selected on cr, so SetFont has to come first. This is the advance,
// the distance the pen moves, not the width of the ink.
double TextAdvance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// The largest size up to size at which the text fits in width.
double FittedSize(cairo_t* cr, const std::string& text, double size, double width, bool bold) {
    // Leaves the full size selected on cr, not the one returned. Drawing at the fitted size takes
    // another SetFont with the result.
    SetFont(cr, size, bold);
    double w = TextAdvance(cr, text);
    // Width grows in proportion to size, so one measurement is enough: a text 1000 wide at size 96
    // that must fit in 900 gets 86.4. Text that already fits is not enlarged.
    return w > width ? size * width / w : size;
}

// Adds the outline of text, centred on cx, with its baseline at y.
void CenteredTextPath(cairo_t* cr, const std::string& text, double cx, double y) {
    // Uses the selected font both to measure and to draw. The outline is added to the path, and
    // the caller sets the colour and fills.
    cairo_move_to(cr, cx - TextAdvance(cr, text) / 2, y);
    cairo_text_path(cr, text.c_str());
}

// A line of glowing text: the fill fades from top to bottom between two colours.
void GlowText(cairo_t* cr, const std::string& text, double size, double cx, double y,
              const Rgb& top, const Rgb& bottom, const Rgb& glow, double glowSigma,
              double glowAlpha = 0.9, bool bold = true) {
    // Two separate calls, because the halo has a colour of its own: this one has no glows and
    // paints just the letters, the second has sharpAlpha 0 and paints just the halo.
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     SetFont(c, size, bold);
                     CenteredTextPath(c, text, cx, y);
                     // Runs from about the top of the letters down to the baseline; for size 124
                     // at y 150 that is 50.8 to 150. Parts below the baseline keep the bottom
                     // colour.
                     cairo_pattern_t* p = cairo_pattern_create_linear(0, y - size * 0.8, 0, y);
                     AddStop(p, 0, top, 1);
                     AddStop(p, 1, bottom, 1);
                     FillWith(c, p);
                 },
                 {});
    // The halo is drawn separately in the glow colour, beneath nothing: additive
    // drawing makes its order irrelevant for the game, and over the opaque splash
    // it only brightens the ground around the letters.
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     // The font is set again because this callback draws on a new layer, which
                     // knows nothing of the first one's font.
                     SetFont(c, size, bold);
                     CenteredTextPath(c, text, cx, y);
                     SetColour(c, glow);
                     cairo_fill(c);
                 },
                 {{glowSigma, glowAlpha}, {glowSigma * 0.35, glowAlpha * 0.6}}, 0.0);
}

// ---- Sprites ---------------------------------------------------------------

CanvasPtr MakeEnemy(const ColourKind& kind) {
    auto cv = std::make_unique<Canvas>(128, 128);
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     // A hollow outline with a smaller filled copy inside. The stroke empties the
                     // path, so the second ShapePath starts clean.
                     ShapePath(c, kind.shape, 64, 64, 44);
                     SetColour(c, kind.colour);
                     cairo_set_line_width(c, 6);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     cairo_stroke(c);
                     ShapePath(c, kind.shape, 64, 64, 26);
                     FillWith(c, CoreGradient(64, 64, 26, kind.colour));
                 },
                 {{12, 1.0}, {4, 0.8}});
    // A hot white centre makes the enemy read as a light source.
    RadialLight(cv->cr, 64, 64, 10, {{0, kWhite, 1}, {1, kWhite, 0}});
    // Has to follow the last drawing step, or later glow would reach the border unfaded.
    FadeEdges(cv->surface);
    return cv;
}

CanvasPtr MakeDangerDot(const ColourKind& kind) {
    auto cv = std::make_unique<Canvas>(64, 64);
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     // ShapePath shrinks a circle to 0.86 of the radius, so 16 here means 13.76 on
                     // the image, against tips at 19 for the other shapes.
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
                     cairo_stroke(c);
                     // Segmented inner ring.
                     cairo_set_line_width(c, 7);
                     for (int i = 0; i < 12; ++i) {
                         // Twelve steps of 30 degrees, about 0.524 radians each: 0.264 of arc and
                         // 0.26 of gap. At radius 84 the gap is about 22 pixels, of which the
                         // round caps of the 7 wide line take 7.
                         double a0 = i * 2 * kPi / 12 + 0.08, a1 = a0 + 2 * kPi / 12 - 0.26;
                         // Starts each arc afresh; otherwise cairo would join it to the end of the
                         // one before and close the gaps.
                         cairo_new_sub_path(c);
                         cairo_arc(c, 128, 128, 84, a0, a1);
                     }
                     SetColour(c, Mix(colour, kWhite, 0.2), strength);
                     cairo_stroke(c);
                     // Six short spokes between the rings.
                     cairo_set_line_width(c, 3);
                     for (int i = 0; i < 6; ++i) {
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
                     // Keeps the path for the fill below. The core is filled after the stroke and
                     // so covers the inner half of the outline.
                     cairo_stroke_preserve(c);
                     // CoreGradient takes no strength, so the heart keeps its opacity while the
                     // light, rings, spokes and outline scale with strength.
                     cairo_pattern_t* core = CoreGradient(128, 128, 30, colour);
                     cairo_set_source(c, core);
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
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     ShipPath(c);
                     cairo_pattern_t* hull = cairo_pattern_create_linear(0, 10, 0, 104);
                     AddStop(hull, 0, kWhite, 0.95);
                     AddStop(hull, 1, Mix(kMint, kCyan, 0.3), 0.7);
                     // The context holds its own reference to the gradient, so it can be destroyed
                     // right away and still be used by the fill.
                     cairo_set_source(c, hull);
                     cairo_pattern_destroy(hull);
                     // The hull outline is needed once more for the stroke.
                     cairo_fill_preserve(c);
                     cairo_set_line_width(c, 3.5);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     SetColour(c, Mix(kMint, kWhite, 0.5));
                     cairo_stroke(c);
                 },
                 {{10, 0.8}, {3.5, 0.6}});
    // Canopy.
    cairo_save(cr);
    cairo_translate(cr, 64, 56);
    cairo_scale(cr, 1, 2);
    cairo_arc(cr, 0, 0, 7, 0, 2 * kPi);
    // The path is not part of the state that save and restore cover, so the ellipse, 14 wide and
    // 28 high, survives while the stretched scale goes away.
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
                         // gaps of about 27 degrees on the axes, where the four ticks pass through
                         // from radius 26 to 48.
                         double a = i * kPi / 2 + kPi / 4;
                         cairo_new_sub_path(c);
                         cairo_arc(c, 64, 64, 36, a - 0.55, a + 0.55);
                     }
                     // Stroked before the width changes, since a stroke uses one width for the
                     // whole path. It also empties the path for the ticks.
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
                             // The signs pick the corner, and three points make its bracket. For
                             // sx 1 and sy -1 they are (112, 38), (112, 16) and (90, 16).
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
                         // Each ray needs a gradient along its own direction, clear at both tips
                         // and solid in the middle, so the two are stroked one at a time instead
                         // of as a single path.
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
    // The light has radius 15 in a 32 pixel image and ends at alpha 0, so it does not touch the
    // border and needs no FadeEdges.
    auto cv = std::make_unique<Canvas>(32, 32);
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
        // A bell curve alone would still be about 0.011 at the rim; the factor 1 - t * t brings it
        // to exactly 0. Halfway out it is 0.325 * 0.75, about 0.24. Cairo blends in straight lines
        // between stops, so 17 of them follow the curve closely.
        double a = std::exp(-t * t * 4.5) * (1 - t * t);
        AddStop(p, t, kWhite, a);
    }
    cairo_arc(cv->cr, 64, 64, 63, 0, 2 * kPi);
    FillWith(cv->cr, p);
    return cv;
}

// Paints a finished sprite centred at (cx, cy), size units wide.
void PaintSprite(cairo_t* cr, const Canvas& sprite, double cx, double cy, double size,
                 double alpha = 1.0) {
    cairo_save(cr);
    // Translate comes before scale so that the offset is in cr's units; the other way round it
    // would be scaled too. An enemy of 128 pixels at cx 322 and size 40 has its left edge at 302
    // and a scale of 0.3125.
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    cairo_scale(cr, size / sprite.w, size / sprite.h);
    cairo_set_source_surface(cr, sprite.surface, 0, 0);
    // The filter belongs to the source pattern, not to the context, so it has to be set after the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// ---- Backdrop and splash ----------------------------------------------------

// The dark arena in 1024 by 768 screen units (y down), drawn with cr's transform.
void PaintArena(cairo_t* cr, double extraTop, double extraBottom, uint32_t seed) {
    // The extras stretch the ground, light and vertical lines beyond the 768 units of the
    // playfield; the walls, rings and centre stay where they are.
    const double top = -extraTop, bottom = 768 + extraBottom;
    cairo_rectangle(cr, 0, top, 1024, bottom - top);
    SetColour(cr, Rgb{0.012, 0.016, 0.035});
    cairo_fill(cr);

    cairo_pattern_t* light = cairo_pattern_create_radial(512, 384, 40, 512, 384, 720);
    AddStop(light, 0, Rgb{0.05, 0.08, 0.17}, 1);
    AddStop(light, 0.55, Rgb{0.025, 0.035, 0.08}, 1);
    AddStop(light, 1, Rgb{0.01, 0.012, 0.025}, 1);
    cairo_rectangle(cr, 0, top, 1024, bottom - top);
    FillWith(cr, light);

    // Grid of 64-unit cells, every fourth line a little brighter.
    cairo_set_line_width(cr, 1);
    // A stroke has one colour, so the grid takes two passes: pass 0 draws the ordinary lines, pass
    // 1 the brighter ones. For x 256 the left side of the test is true, so pass 0 skips it and
    // pass 1 draws it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int x = 0; x <= 1024; x += 64) {
            if ((x % 256 == 0) != (pass == 1)) continue;
            // Half a unit puts a line one unit wide onto one pixel column; on a whole coordinate
            // it would spread over two.
            cairo_move_to(cr, x + 0.5, top);
            cairo_line_to(cr, x + 0.5, bottom);
        }
        // Counted outwards from the centre line at 384, from -128 to 896, so a bright line runs
        // through the middle. Lines outside the image are clipped.
        for (int y = 384 - 64 * 8; y <= 384 + 64 * 8; y += 64) {
            if (((y - 384) % 256 == 0) != (pass == 1)) continue;
            cairo_move_to(cr, 0, y + 0.5);
            cairo_line_to(cr, 1024, y + 0.5);
        }
        SetColour(cr, Rgb{0.25, 0.45, 0.9}, pass == 0 ? 0.07 : 0.13);
        cairo_stroke(cr);
    }

    // Faint rings where the spawns circle.
    const double rings[] = {140, 250, 330};
    for (double r : rings) {
        cairo_arc(cr, 512, 384, r, 0, 2 * kPi);
        SetColour(cr, kCyan, r == 250 ? 0.09 : 0.05);
        cairo_set_line_width(cr, r == 250 ? 2 : 1);
        if (r == 250) {
            double dash[] = {18, 10};
            cairo_set_dash(cr, dash, 2, 0);
        }
        cairo_stroke(cr);
        // Dashes stay set on the context, so without this the next ring and the strokes after it
        // would be dashed as well.
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // Dust.
    Random rnd(seed);
    // Each dot takes five numbers in a fixed order: x, y, radius, opacity and tint. Adding,
    // dropping or swapping a draw changes the dots that follow, and with them the finished images.
    for (int i = 0; i < 320; ++i) {
        double x = rnd.Uniform() * 1024, y = top + rnd.Uniform() * (bottom - top);
        double r = 0.5 + rnd.Uniform() * 1.2, a = 0.08 + rnd.Uniform() * 0.25;
        Rgb c = Mix(kCyan, kWhite, rnd.Uniform());
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        SetColour(cr, c, a);
        cairo_fill(cr);
    }

    // A thin lit border marks the walls; corners darken.
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_rectangle(c, 3, 3, 1018, 762);
                     cairo_set_line_width(c, 2);
                     SetColour(c, kCyan, 0.22);
                     cairo_stroke(c);
                 },
                 {{8, 0.8}});
    // Painted after the grid, dust and border so that it darkens them too. It is clear up to 380
    // units from the centre. A playfield corner is 640 away, so the darkening there is 260 / 380
    // of 0.55, about 0.38.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(512, 384, 380, 512, 384, 760);
    AddStop(vignette, 0, Rgb{0, 0, 0}, 0);
    AddStop(vignette, 1, Rgb{0, 0, 0}, 0.55);
    cairo_rectangle(cr, 0, top, 1024, bottom - top);
    FillWith(cr, vignette);
}

CanvasPtr MakeBackdrop() {
    // The game draws this square from y -50 to 974, so the playfield's top
    // edge (y 768) is image row 206 and its bottom edge row 974.
    auto cv = std::make_unique<Canvas>(1024, 1024);
    cairo_translate(cv->cr, 0, 206);
    // 206 above, 768 of playfield and 50 below add up to the 1024 rows of the image. The first
    // number must match the translation.
    PaintArena(cv->cr, 206, 50, 0x5eed1234u);
    return cv;
}

// Owns the sprites that GenerateImages saves and that the splash and two tutorials paint again at
// smaller sizes, so they have to be built before those pictures.
struct Sprites {
    CanvasPtr ship, aim, marker, missile, shield;
    // Indexed like kKinds, that is by the game's colour code minus one.
    CanvasPtr enemies[3], dangers[3], spawns[3], plainSpawn;
};

// A dark, nearly opaque panel with a glowing cyan rim.
void Panel(cairo_t* cr, double x, double y, double w, double h, double r, double fillAlpha) {
    RoundedRectPath(cr, x, y, w, h, r);
    // The fill empties the path, so a copy is kept for the rim. It is in user units and lands in
    // the right place on the glow layer because PaintGlowing gives that layer the same matrix. It
    // must live until PaintGlowing returns.
    cairo_path_t* panel = cairo_copy_path(cr);
    SetColour(cr, Rgb{0.02, 0.04, 0.09}, fillAlpha);
    cairo_fill(cr);
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_append_path(c, panel);
                     cairo_set_line_width(c, 2);
                     SetColour(c, kCyan, 0.5);
                     cairo_stroke(c);
                 },
                 {{6, 0.6}});
    cairo_path_destroy(panel);
}

// Left-aligned at x with its baseline at y. It fills directly on cr without a glow, and so avoids
// the extra layers that GlowText allocates.
void SmallText(cairo_t* cr, const std::string& text, double size, double x, double y,
               const Rgb& colour, double alpha = 1.0, bool bold = false) {
    SetFont(cr, size, bold);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    SetColour(cr, colour, alpha);
    cairo_fill(cr);
}

CanvasPtr MakeSplash(const Sprites& s) {
    // Drawn over the 1024 by 768 playfield: lay it out in those units and let
    // the square texture hold it stretched.
    auto cv = std::make_unique<Canvas>(1024, 1024);
    cairo_t* cr = cv->cr;
    // Stretches the layout by 4 / 3 in height, so a baseline at y 150 lands on image row 200. The
    // game squeezes it back when it draws the texture over the playfield.
    cairo_scale(cr, 1, 1024.0 / 768.0);
    PaintArena(cr, 0, 0, 0xC0FFEEu);

    GlowText(cr, "Glowchain", 124, 512, 150, kWhite, Mix(kMint, kCyan, 0.5), kCyan, 18, 1.0);
    const std::string tagline = "chain the lights  \u00b7  grow your shield  \u00b7  beat the clock";
    SetFont(cr, 22, false);
    CenteredTextPath(cr, tagline, 512, 192);
    SetColour(cr, Mix(kCyan, kWhite, 0.4), 0.75);
    cairo_fill(cr);

    // A chain of enemies strung on a thread of light.
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_move_to(c, 322, 232);
                     cairo_line_to(c, 702, 232);
                     cairo_set_line_width(c, 2);
                     SetColour(c, kMint, 0.5);
                     cairo_stroke(c);
                 },
                 {{4, 0.8}});
    const int kinds[6] = {0, 0, 1, 1, 1, 2};
    // Six sprites 76 apart run from 322 to 322 + 5 * 76 = 702, the two ends of the thread. They
    // come after it and cover it where they meet.
    for (int i = 0; i < 6; ++i) PaintSprite(cr, *s.enemies[kinds[i]], 322 + i * 76, 232, 40);

    // The how-to panel.
    const double px = 132, py = 272, pw = 760, ph = 338;
    Panel(cr, px, py, pw, ph, 18, 0.82);

    SetFont(cr, 20, true);
    cairo_move_to(cr, px + 36, py + 40);
    cairo_text_path(cr, "HOW TO PLAY");
    SetColour(cr, kCyan);
    cairo_fill(cr);

    const double rowX = px + 110, iconX = px + 62;
    // Six rows run from y 358 to 568, inside the panel's bottom edge at 610. A further row would
    // need a taller panel.
    const double row0 = py + 86, rowStep = 42;
    const char* lines[] = {
        "W  A  S  D  fly the ship",
        "Hold the mouse button and sweep the aim over enemies",
        "Let go: every enemy in the chain gets a homing missile",
        "Long runs of one colour score far more per hit",
        "Dodge the danger dots \u2013 a hit costs 335 points and shield dots",
        "Fill the goal to 100 % to clear each of the five levels",
    };
    // The index ties each line of text to the icon in the same case below, so a new line needs a
    // new case and a higher count here.
    for (int i = 0; i < 6; ++i) {
        double y = row0 + i * rowStep;
        // There are 626 units between rowX and the panel's right margin. Each line is fitted on
        // its own, so a long one shrinks without affecting the rest.
        SmallText(cr, lines[i], FittedSize(cr, lines[i], 21, px + pw - 24 - rowX, false), rowX, y + 7,
                  Rgb{0.86, 0.92, 1.0});
        switch (i) {
            case 0: PaintSprite(cr, *s.ship, iconX, y, 44); break;
            case 1:
                PaintSprite(cr, *s.aim, iconX, y, 46);
                break;
            case 2: PaintSprite(cr, *s.missile, iconX, y, 34); break;
            case 3:
                for (int k = 0; k < 3; ++k) PaintSprite(cr, *s.enemies[k], iconX - 22 + k * 22, y, 26);
                break;
            case 4:
                for (int k = 0; k < 3; ++k) PaintSprite(cr, *s.dangers[k], iconX - 18 + k * 18, y, 18);
                break;
            case 5: {
                SetFont(cr, 24, true);
                CenteredTextPath(cr, "%", iconX, y + 9);
                SetColour(cr, kGold);
                cairo_fill(cr);
                break;
            }
        }
    }
    GlowText(cr, "click to start", 46, 512, 672, kWhite, kMint, kMint, 10, 1.0);
    const std::string keys =
        "R restarts the level     P pauses     F11 full screen     Esc quits     five minutes on the clock";
    // The inner call runs first and leaves size 17 selected; the outer SetFont then selects the
    // fitted size, which CenteredTextPath measures with.
    SetFont(cr, FittedSize(cr, keys, 17, 940, false), false);
    CenteredTextPath(cr, keys, 512, 722);
    SetColour(cr, Rgb{0.6, 0.7, 0.85}, 0.8);
    cairo_fill(cr);
    return cv;
}

// Shown over the frozen playfield, centred, 512 by 256 units, with ordinary
// (not additive) blending so that the dark panel darkens what lies beneath.
CanvasPtr MakePausedPanel() {
    auto cv = std::make_unique<Canvas>(512, 256);
    cairo_t* cr = cv->cr;
    // The margin of 8 leaves room for the glow of the rim, as this image gets no FadeEdges.
    Panel(cr, 8, 8, 496, 240, 22, 0.88);
    GlowText(cr, "paused", 80, 256, 118, kWhite, Mix(kMint, kCyan, 0.5), kCyan, 12, 1.0);
    const Rgb line = Mix(kCyan, kWhite, 0.6);
    SetFont(cr, 28, true);
    CenteredTextPath(cr, "P to resume", 256, 178);
    SetColour(cr, line);
    cairo_fill(cr);
    SetFont(cr, 22, false);
    CenteredTextPath(cr, "Esc quits", 256, 218);
    SetColour(cr, line, 0.8);
    cairo_fill(cr);
    return cv;
}

// ---- Captions --------------------------------------------------------------

// Captions are drawn from y -128 to 640 of the playfield, full width: in
// screen units (y down) that is rows 128 to 896, of which 128 to 768 show.
CanvasPtr NewCaption() {
    auto cv = std::make_unique<Canvas>(1024, 1024);
    cairo_scale(cv->cr, 1, 1024.0 / 768.0);
    // Comes after the scale, so it is counted in screen units: a point at y goes to row (y - 128)
    // * 4 / 3. Y 128 becomes row 0, 330 about row 269, and 896 row 1024.
    cairo_translate(cv->cr, 0, -128);
    return cv;
}

void CaptionLines(cairo_t* cr, const std::string& title, const std::string& line,
                  const Rgb& accent, double titleY = 330) {
    // Title and line are fitted separately to 900 units. The line stays 60 below the title's
    // baseline even when the title shrinks.
    double titleSize = FittedSize(cr, title, 96, 900, true);
    double lineSize = FittedSize(cr, line, 36, 900, false);
    GlowText(cr, title, titleSize, 512, titleY, kWhite, Mix(accent, kWhite, 0.35), accent, 16, 1.0);
    GlowText(cr, line, lineSize, 512, titleY + 60, Mix(accent, kWhite, 0.7), Mix(accent, kWhite, 0.5),
             accent, 8, 0.7, false);
}

void KeyCap(cairo_t* cr, const char* letter, double cx, double cy) {
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     const double s = 66;
                     // The caps are 66 wide, and MakeTutorialWasd sets them 76 apart, which leaves
                     // gaps of 10.
                     RoundedRectPath(c, cx - s / 2, cy - s / 2, s, s, 12);
                     cairo_set_line_width(c, 4);
                     SetColour(c, kMint, 0.9);
                     cairo_stroke(c);
                     SetFont(c, 40, true);
                     CenteredTextPath(c, letter, cx, cy + 15);
                     SetColour(c, kWhite);
                     cairo_fill(c);
                 },
                 {{8, 0.9}, {2.5, 0.5}});
}

CanvasPtr MakeTutorialWasd() {
    auto cv = NewCaption();
    cairo_t* cr = cv->cr;
    KeyCap(cr, "W", 512, 222);
    KeyCap(cr, "A", 436, 298);
    KeyCap(cr, "S", 512, 298);
    KeyCap(cr, "D", 588, 298);
    GlowText(cr, "fly your ship", 56, 512, 402, kWhite, Mix(kMint, kWhite, 0.3), kMint, 12, 1.0);
    GlowText(cr, "W up   A left   S down   D right", 28, 512, 448, Mix(kMint, kWhite, 0.7),
             Mix(kMint, kWhite, 0.5), kMint, 6, 0.6, false);
    return cv;
}

CanvasPtr MakeTutorialDrag(const Sprites& s) {
    auto cv = NewCaption();
    cairo_t* cr = cv->cr;
    // Three enemies taken in a sweep, with the aim at the end of it.
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_move_to(c, 330, 250);
                     // At its middle the curve passes through (515, 189.5), next to the second
                     // enemy at (512, 190). Moving a control point means moving the enemies with
                     // it.
                     cairo_curve_to(c, 430, 170, 590, 170, 730, 246);
                     double dash[] = {10, 9};
                     cairo_set_dash(c, dash, 2, 0);
                     cairo_set_line_width(c, 3);
                     SetColour(c, kMint, 0.8);
                     cairo_stroke(c);
                 },
                 {{5, 0.8}});
    const double ex[] = {360, 512, 660}, ey[] = {226, 190, 218};
    for (int i = 0; i < 3; ++i) {
        // The three are the same colour, Amber, so the picture shows a run of one colour. The
        // marker goes on top of the enemy, as both are painted at the same centre.
        PaintSprite(cr, *s.enemies[1], ex[i], ey[i], 64);
        PaintSprite(cr, *s.marker, ex[i], ey[i], 64);
        SetFont(cr, 26, true);
        CenteredTextPath(cr, std::to_string(i + 1), ex[i] + 40, ey[i] + 34);
        SetColour(cr, kWhite);
        cairo_fill(cr);
    }
    PaintSprite(cr, *s.aim, 742, 252, 70);
    CaptionLines(cr, "hold, sweep, release", "chain enemies with the aim, let go to fire", kMint, 350);
    return cv;
}

CanvasPtr MakeTutorialBullets(const Sprites& s) {
    auto cv = NewCaption();
    cairo_t* cr = cv->cr;
    // The ship in its shield, a ring of danger dots closing in.
    for (int i = 0; i < 24; ++i) {
        double a = i * 2 * kPi / 24;
        // The 24 dots are about 9 units apart on a circle of radius 34 and drawn 14 wide, so they
        // overlap into a closed ring.
        PaintSprite(cr, *s.shield, 512 + std::cos(a) * 34, 212 + std::sin(a) * 34, 14);
    }
    PaintSprite(cr, *s.ship, 512, 212, 50);
    for (int i = 0; i < 10; ++i) {
        double a = i * 2 * kPi / 10 + 0.3;
        // The ring is flattened to 72 units up and down, so its lowest dots end near y 298, above
        // the title whose baseline is at 350.
        PaintSprite(cr, *s.dangers[i % 3], 512 + std::cos(a) * 200, 212 + std::sin(a) * 72, 28);
    }
    CaptionLines(cr, "dodge the danger dots",
                 "your shield dots take a hit \u2013 it costs 335 points", kPink, 350);
    return cv;
}

CanvasPtr MakeLevelCaption(int level) {
    auto cv = NewCaption();
    // The last level has no next one to announce, so it gets its own text. The 5 has to agree with
    // the level loop in GenerateImages.
    if (level < 5) {
        CaptionLines(cv->cr, "level " + std::to_string(level) + " clear",
                     "get ready for level " + std::to_string(level + 1), kGold);
    } else {
        CaptionLines(cv->cr, "all five levels clear", "the glow is yours \u2013 well played", kGold);
    }
    return cv;
}

CanvasPtr MakeEndCaption() {
    auto cv = NewCaption();
    CaptionLines(cv->cr, "time is up", "thanks for playing Glowchain", kCyan);
    return cv;
}

// ---- Labels beside the digits ------------------------------------------------

// A word drawn beside a number of the game's digits: 128 pixels high, as wide
// as given, the text against its right side (where a number follows) or centred.
enum class Align { Centre, Right };
CanvasPtr MakeLabel(const std::string& text, int width, Align align, const Rgb& glow) {
    auto cv = std::make_unique<Canvas>(width, 128);
    cairo_t* cr = cv->cr;
    // Keeps 16 pixels free on each side: a label 512 wide gives its text at most 480.
    const double size = FittedSize(cr, text, 84, width - 32, true);
    const double advance = TextAdvance(cr, text);
    double cx = width / 2.0;
    if (align == Align::Right) cx = width - 16 - advance / 2;
    GlowText(cr, text, size, cx, 64 + 0.36 * size, kWhite, Mix(glow, kWhite, 0.5), glow, 8, 0.8);
    return cv;
}

// The records view's backing: the panel over the whole view, and the bar that
// shows the chosen row (drawn with ordinary blending).
CanvasPtr MakeRecordsPanel() {
    auto cv = std::make_unique<Canvas>(1024, 1024);
    Panel(cv->cr, 12, 16, 1000, 992, 36, 0.8);
    return cv;
}

CanvasPtr MakeRecordsRow() {
    auto cv = std::make_unique<Canvas>(1024, 64);
    cairo_t* cr = cv->cr;
    RoundedRectPath(cr, 8, 8, 1008, 48, 20);
    SetColour(cr, Mix(kCyan, kWhite, 0.2), 0.28);
    // Keeps the rounded rectangle for the outline stroke that follows.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetColour(cr, kCyan, 0.9);
    cairo_stroke(cr);
    return cv;
}

// ---- Digits ------------------------------------------------------------------

// One character of the score display: 64 by 128 pixels for a 32 by 64 cell.
// White with a cyan halo for the additive display, and a dark rim that keeps the
// chain numbers readable where they are drawn with ordinary blending.
CanvasPtr MakeGlyph(const std::string& text, double xScale) {
    auto cv = std::make_unique<Canvas>(64, 128);
    cairo_t* cr = cv->cr;
    // Adds the character's outline in the middle of the cell. The three layers below call it, so
    // the rim, halo and fill line up exactly.
    auto path = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, 32, 0);
        cairo_scale(c, xScale, 1);
        SetFont(c, 124, true, "DejaVu Sans Condensed");
        cairo_text_extents_t e;
        cairo_text_extents(c, text.c_str(), &e);
        // Centre the ink box; digits share one height so the baseline stays put.
        double baseline = 64 + 0.73 * 124 / 2;
        // Centres the ink, not the advance, around x 0, which the translation has put at the
        // middle of the cell. The squeeze therefore leaves the centre where it is.
        cairo_move_to(c, -(e.x_bearing + e.width / 2), baseline);
        cairo_text_path(c, text.c_str());
        // Drops the squeeze but keeps the path, so the rim stroked afterwards is equally thick on
        // all sides.
        cairo_restore(c);
    };
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     path(c);
                     // The line is centred on the outline, so 4 of its 8 pixels lie outside the
                     // letter; the white fill painted last covers the inner half.
                     cairo_set_line_width(c, 8);
                     cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                     SetColour(c, Rgb{0, 0, 0}, 0.7);
                     cairo_stroke(c);
                 },
                 {{2, 1.0}}, 1.0);
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     path(c);
                     SetColour(c, kCyan);
                     cairo_fill(c);
                 },
                 {{6, 0.6}}, 0.0);
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     path(c);
                     SetColour(c, kWhite);
                     cairo_fill(c);
                 },
                 {});
    return cv;
}

// Horizontal squeeze that fits the text's ink into the given width.
double FitScale(const std::string& text, double width) {
    // Only needed for measuring, so its size does not matter. The font and size must be the same
    // as in MakeGlyph, or the factor would not fit what is drawn there.
    Canvas probe(8, 8);
    SetFont(probe.cr, 124, true, "DejaVu Sans Condensed");
    cairo_text_extents_t e;
    cairo_text_extents(probe.cr, text.c_str(), &e);
    // Narrow text keeps its shape: ink 55 wide and a limit of 44 give 0.8, while ink 40 wide gives
    // 1.0.
    return std::min(1.0, width / e.width);
}

}  // namespace

// Returns the number of images that could not be written, 0 when all went well. A failed write is
// reported and the rest are still made; if the folder cannot be created, it returns 1 before
// drawing anything.
int GenerateImages(const std::string& dataDir) {
    int failures = 0;
    auto save = [&](const Canvas& cv, const std::string& name) {
        std::string path = dataDir + "/" + name;
        if (!WritePng(cv.surface, path)) {
            std::printf("assetgen: cannot write %s\n", path.c_str());
            ++failures;
        }
    };
    // Has to come before the first save, as the digits are written into this subfolder.
    if (!MakeDirs(dataDir + "/0-9")) {
        std::printf("assetgen: cannot create %s/0-9\n", dataDir.c_str());
        return 1;
    }

    Sprites s;
    s.ship = MakeShip();
    s.aim = MakeAim();
    s.marker = MakeMarker();
    s.missile = MakeMissile();
    s.shield = MakeShieldDot(kMint, 0.65);
    for (int i = 0; i < 3; ++i) {
        s.enemies[i] = MakeEnemy(kKinds[i]);
        s.dangers[i] = MakeDangerDot(kKinds[i]);
        s.spawns[i] = MakeSpawn(kKinds[i].colour, kKinds[i].shape, 1.0);
    }
    s.plainSpawn = MakeSpawn(kGrey, Shape::Circle, 0.55);

    save(*s.ship, "Ship.png");
    save(*s.aim, "Aim.png");
    save(*s.marker, "Marker.png");
    save(*s.missile, "Missile.png");
    save(*s.shield, "ShieldDot.png");
    // The temporary canvas lives until the end of the whole statement, so the reference passed to
    // save stays valid while the file is written.
    save(*MakeShieldDot(Mix(kMint, kWhite, 0.6), 1.0), "ShieldDotBright.png");
    for (int i = 0; i < 3; ++i) {
        save(*s.enemies[i], std::string("Enemy") + kKinds[i].name + ".png");
        save(*s.dangers[i], std::string("Danger") + kKinds[i].name + ".png");
        save(*s.spawns[i], std::string("Spawn") + kKinds[i].name + ".png");
    }
    save(*s.plainSpawn, "Spawn.png");
    save(*MakeAimCircle(), "AimCircle.png");

    save(*MakeBackdrop(), "Backdrop.png");
    save(*MakeSplash(s), "splash.png");
    save(*MakePausedPanel(), "Paused.png");

    save(*MakeTutorialWasd(), "Text TutorialWASD.png");
    save(*MakeTutorialDrag(s), "Text TutorialDrag.png");
    save(*MakeTutorialBullets(s), "Text TutorialBullets.png");
    for (int level = 1; level <= 5; ++level)
        save(*MakeLevelCaption(level), "Text Level" + std::to_string(level) + ".png");
    save(*MakeEndCaption(), "Text end.png");

    save(*MakeLabel("best", 512, Align::Right, kGold), "Label best.png");
    save(*MakeLabel("total", 512, Align::Right, kCyan), "Label total.png");
    save(*MakeLabel("rank", 512, Align::Right, kGold), "Label rank.png");
    save(*MakeLabel("not in the top ten", 1024, Align::Centre, kCyan), "Label not ranked.png");
    save(*MakeLabel("volume", 512, Align::Right, kMint), "Label volume.png");
    save(*MakeLabel("muted", 512, Align::Right, kMint), "Label muted.png");

    // The records: the splash screen's label, the view, the marks over a watched game.
    save(*MakeLabel("Records", 512, Align::Centre, kGold), "Label records.png");
    save(*MakeLabel("Replay", 512, Align::Centre, kMint), "Label replay.png");
    save(*MakeLabel("Demo", 512, Align::Centre, kMint), "Label demo.png");
    save(*MakeLabel("last game", 512, Align::Centre, kGold), "Label last game.png");
    // Each pair holds the text drawn and the word used in the file name. They differ for the
    // fifth: the heading reads seconds, but the file is Head time.png.
    const char* const heads[][2] = {{"rank", "rank"}, {"total", "total"}, {"cleared", "cleared"},
                                    {"level", "level"}, {"seconds", "time"}, {"date", "date"}};
    for (const auto& head : heads) save(*MakeLabel(head[0], 512, Align::Centre, kCyan), std::string("Head ") + head[1] + ".png");
    save(*MakeLabel("no replay was kept of this game", 1024, Align::Centre, kGold), "Reason missing.png");
    save(*MakeLabel("its replay is damaged", 1024, Align::Centre, kGold), "Reason damaged.png");
    save(*MakeLabel("recorded by another version", 1024, Align::Centre, kGold), "Reason version.png");
    save(*MakeLabel("recorded with other level files", 1024, Align::Centre, kGold), "Reason levels.png");
    save(*MakeLabel("Up, Down: choose    Enter: watch    Esc: back", 2048, Align::Centre, kCyan),
         "Records hint.png");
    save(*MakeRecordsPanel(), "Records panel.png");
    save(*MakeRecordsRow(), "Records row.png");

    double digitScale = 1.0;
    // Takes the smallest factor of the ten digits and uses it for each of them, so they share one
    // look. The limit of 44 in a cell 64 wide leaves 10 pixels on each side for the rim and halo.
    for (char d = '0'; d <= '9'; ++d) digitScale = std::min(digitScale, FitScale(std::string(1, d), 44));
    for (char d = '0'; d <= '9'; ++d) save(*MakeGlyph(std::string(1, d), digitScale), std::string("0-9/") + d + ".png");
    save(*MakeGlyph("-", digitScale), "0-9/-.png");
    // Gets a squeeze of its own, as its wider ink would otherwise force the digits to become
    // narrower too.
    save(*MakeGlyph("%", FitScale("%", 50)), "0-9/Percent.png");
    return failures;
}
