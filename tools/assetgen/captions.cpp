// Captions over the playfield (tutorials, levels, the end), and the HUD's
// words and digits: light text on nothing, drawn additively.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "render/glyph_text.h"
#include "tools/assetgen/images.h"

namespace paint {

namespace {

// Captions are drawn from y -128 to 640 of the playfield, full width: in
// screen units (y down) that is rows 128 to 896, of which 128 to 768 show.
CanvasPtr NewCaption() {
    auto cv = std::make_unique<Canvas>(1024, 1024);
    cairo_scale(cv->cr, 1, 1024.0 / 768.0);
    cairo_translate(cv->cr, 0, -128);
    return cv;
}

void CaptionLines(cairo_t* cr, const std::string& title, const std::string& line,
                  const Rgb& accent, double titleY = 330) {
    double titleSize = FittedSize(cr, title, 96, 900, true);
    double lineSize = FittedSize(cr, line, 36, 900, false);
    GlowText(cr, title, titleSize, 512, titleY, kWhite, Mix(accent, kWhite, 0.35), accent, 16, 1.0);
    GlowText(cr, line, lineSize, 512, titleY + 60, Mix(accent, kWhite, 0.7), Mix(accent, kWhite, 0.5),
             accent, 8, 0.7, false);
}

// letter: "" for a cap the game names.
void KeyCap(cairo_t* cr, const char* letter, double cx, double cy) {
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     const double s = 66;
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

// A frame with a small title tab around a caption's picture, so that the
// enemies and the ship in it read as a picture, not as live ones in the arena.
void PictureFrame(cairo_t* cr, double x, double y, double w, double h, const Rgb& colour) {
    RoundedRectPath(cr, x, y, w, h, 16);
    cairo_set_line_width(cr, 3);
    SetColour(cr, colour, 0.55);
    cairo_stroke(cr);
    RoundedRectPath(cr, x + 8, y + 8, w - 16, h - 16, 10);
    cairo_set_line_width(cr, 1);
    SetColour(cr, colour, 0.3);
    cairo_stroke(cr);
    SetFont(cr, 15, true);
    cairo_move_to(cr, x + 18, y - 6);
    cairo_text_path(cr, "how it looks");
    SetColour(cr, colour, 0.7);
    cairo_fill(cr);
}

}  // namespace

CanvasPtr MakeTutorialWasd(bool keysByGame) {
    auto cv = NewCaption();
    cairo_t* cr = cv->cr;
    KeyCap(cr, keysByGame ? "" : "W", 512, 222);
    KeyCap(cr, keysByGame ? "" : "A", 436, 298);
    KeyCap(cr, keysByGame ? "" : "S", 512, 298);
    KeyCap(cr, keysByGame ? "" : "D", 588, 298);
    GlowText(cr, "fly your ship", 56, 512, 402, kWhite, Mix(kMint, kWhite, 0.3), kMint, 12, 1.0);
    if (!keysByGame)
        GlowText(cr, "W up   A left   S down   D right", 28, 512, 448, Mix(kMint, kWhite, 0.7),
                 Mix(kMint, kWhite, 0.5), kMint, 6, 0.6, false);
    return cv;
}

CanvasPtr MakeTutorialDrag(const Sprites& s) {
    auto cv = NewCaption();
    cairo_t* cr = cv->cr;
    // Three enemies taken in a sweep, with the aim at the end of it, framed.
    PictureFrame(cr, 296, 138, 500, 158, kMint);
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     cairo_move_to(c, 330, 250);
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
        PaintSprite(cr, *s.enemies[1], ex[i], ey[i], 64);
        PaintSprite(cr, *s.marker, ex[i], ey[i], 64);
        SetFont(cr, 26, true);
        CenteredTextPath(cr, std::to_string(i + 1), ex[i] + 40, ey[i] + 34);
        SetColour(cr, kWhite);
        cairo_fill(cr);
    }
    PaintSprite(cr, *s.aim, 742, 252, 70);
    CaptionLines(cr, "hold, sweep, release", "chain enemies of any colour, let go to fire", kMint, 350);
    return cv;
}

CanvasPtr MakeTutorialBullets(const Sprites& s) {
    auto cv = NewCaption();
    cairo_t* cr = cv->cr;
    // The ship in its shield, a ring of danger dots closing in, framed.
    PictureFrame(cr, 282, 124, 460, 176, kPink);
    for (int i = 0; i < 24; ++i) {
        double a = i * 2 * kPi / 24;
        PaintSprite(cr, *s.shield, 512 + std::cos(a) * 34, 212 + std::sin(a) * 34, 14);
    }
    PaintSprite(cr, *s.ship, 512, 212, 50);
    for (int i = 0; i < 10; ++i) {
        double a = i * 2 * kPi / 10 + 0.3;
        PaintSprite(cr, *s.dangers[i % 3], 512 + std::cos(a) * 200, 212 + std::sin(a) * 72, 28);
    }
    CaptionLines(cr, "dodge the danger dots",
                 "your shield dots take a hit \u2013 it costs 335 points", kPink, 350);
    return cv;
}

CanvasPtr MakeLevelCaption(int level) {
    auto cv = NewCaption();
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
CanvasPtr MakeLabel(const std::string& text, int width, Align align, const Rgb& glow) {
    auto cv = std::make_unique<Canvas>(width, 128);
    cairo_t* cr = cv->cr;
    const double size = FittedSize(cr, text, 84, width - 32, true);
    const double advance = TextAdvance(cr, text);
    double cx = width / 2.0;
    if (align == Align::Right) cx = width - 16 - advance / 2;
    GlowText(cr, text, size, cx, 64 + 0.36 * size, kWhite, Mix(glow, kWhite, 0.5), glow, 8, 0.8);
    return cv;
}

// ---- Digits ------------------------------------------------------------------

// One character of the score display: 64 by 128 pixels for a 32 by 64 cell.
// White with a cyan halo for the additive display, and a dark rim that keeps the
// chain numbers readable where they are drawn with ordinary blending.
CanvasPtr MakeGlyph(const std::string& text, double xScale, double size) {
    auto cv = std::make_unique<Canvas>(64, 128);
    cairo_t* cr = cv->cr;
    auto path = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, 32, 0);
        cairo_scale(c, xScale, 1);
        SetFont(c, size, true, "DejaVu Sans Condensed");
        cairo_text_extents_t e;
        cairo_text_extents(c, text.c_str(), &e);
        // Centre the ink box; digits share one height so the baseline stays put.
        double baseline = 64 + 0.73 * size / 2;
        // The underscore hangs below the baseline, beyond the cell's bottom: raised into it.
        if (text == "_") baseline -= 0.16 * size;
        cairo_move_to(c, -(e.x_bearing + e.width / 2), baseline);
        cairo_text_path(c, text.c_str());
        cairo_restore(c);
    };
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     path(c);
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

double FitScale(const std::string& text, double width) {
    Canvas probe(8, 8);
    SetFont(probe.cr, 124, true, "DejaVu Sans Condensed");
    cairo_text_extents_t e;
    cairo_text_extents(probe.cr, text.c_str(), &e);
    return std::min(1.0, width / e.width);
}

// ---- Letters -----------------------------------------------------------------

// The records' words' font, glow and colours, one letter to a square cell as
// tall as the line: the pen kGlyphPen of the cell from its left edge, the
// caps centred.
LetterFit FitLetters(const std::vector<std::string>& texts) {
    Canvas probe(8, 8);
    const double cell = kLetterCell, margin = kLetterMargin, pen = kGlyphPen * kLetterCell;
    SetFont(probe.cr, 100, true);
    double size = 100;
    for (const std::string& text : texts) {
        cairo_text_extents_t e;
        cairo_text_extents(probe.cr, text.c_str(), &e);
        // Ink above and below the cell's middle per unit of size, caps centred.
        const double above = -(0.73 / 2 + e.y_bearing / 100), below = 0.73 / 2 + (e.y_bearing + e.height) / 100;
        if (above > 0) size = std::min(size, (cell / 2 - margin) / above);
        if (below > 0) size = std::min(size, (cell / 2 - margin) / below);
    }
    LetterFit fit;
    fit.size = size;
    fit.baseline = cell / 2 + 0.73 * size / 2;
    SetFont(probe.cr, size, true);
    for (const std::string& text : texts) {
        cairo_text_extents_t e;
        cairo_text_extents(probe.cr, text.c_str(), &e);
        // A letter wider than its cell is squeezed to fit, and so is its advance.
        const double right = e.x_bearing + e.width, room = cell - margin - pen;
        const double scale = right > room ? room / right : 1.0;
        fit.scales.push_back(scale);
        fit.advances.push_back(e.x_advance * scale / cell);
    }
    fit.space = TextAdvance(probe.cr, " ") / cell;
    return fit;
}

CanvasPtr MakeLetter(const std::string& text, const LetterFit& fit, double xScale) {
    auto cv = std::make_unique<Canvas>(kLetterCell, kLetterCell);
    const double size = fit.size;
    auto path = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, kGlyphPen * kLetterCell, 0);
        cairo_scale(c, xScale, 1);
        SetFont(c, size, true);
        cairo_move_to(c, 0, fit.baseline);
        cairo_text_path(c, text.c_str());
        cairo_restore(c);
    };
    // As GlowText draws the records' words, at this size.
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     path(c);
                     cairo_pattern_t* p = cairo_pattern_create_linear(0, fit.baseline - size * 0.8, 0, fit.baseline);
                     AddStop(p, 0, kWhite, 1);
                     AddStop(p, 1, Mix(kCyan, kWhite, 0.5), 1);
                     FillWith(c, p);
                 },
                 {});
    const double sigma = size * 8 / 84;
    PaintGlowing(cv->cr,
                 [&](cairo_t* c) {
                     path(c);
                     SetColour(c, kCyan);
                     cairo_fill(c);
                 },
                 {{sigma, 0.8}, {sigma * 0.35, 0.8 * 0.6}}, 0.0);
    return cv;
}

}  // namespace paint
