// The screens: the arena's backdrop, the opaque splash screen and the pause panel.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/assetgen/images.h"

namespace paint {

// The dark arena in 1024 by 768 screen units (y down), drawn with cr's transform.
void PaintArena(cairo_t* cr, double extraTop, double extraBottom, uint32_t seed) {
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
    for (int pass = 0; pass < 2; ++pass) {
        for (int x = 0; x <= 1024; x += 64) {
            if ((x % 256 == 0) != (pass == 1)) continue;
            cairo_move_to(cr, x + 0.5, top);
            cairo_line_to(cr, x + 0.5, bottom);
        }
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
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // Dust.
    Random rnd(seed);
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
    PaintArena(cv->cr, 206, 50, 0x5eed1234u);
    return cv;
}

namespace {

// A dark, nearly opaque panel with a glowing cyan rim.
void Panel(cairo_t* cr, double x, double y, double w, double h, double r, double fillAlpha) {
    RoundedRectPath(cr, x, y, w, h, r);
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

void SmallText(cairo_t* cr, const std::string& text, double size, double x, double y,
               const Rgb& colour, double alpha = 1.0, bool bold = false) {
    SetFont(cr, size, bold);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    SetColour(cr, colour, alpha);
    cairo_fill(cr);
}

}  // namespace

CanvasPtr MakeSplash(const Sprites& s, bool keysByGame) {
    // Drawn over the 1024 by 768 playfield: lay it out in those units and let
    // the square texture hold it stretched.
    auto cv = std::make_unique<Canvas>(1024, 1024);
    cairo_t* cr = cv->cr;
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
    const double row0 = py + 86, rowStep = 42;
    const char* lines[] = {
        "W  A  S  D  fly the ship",
        "Hold the mouse button and sweep over enemies of any colour",
        "Let go: every enemy in the chain gets a homing missile",
        "Long runs of one colour score far more per hit",
        "Dodge the danger dots \u2013 a hit costs 335 points and shield dots",
        "Fill the goal to 100 % to clear each of the five levels",
    };
    for (int i = 0; i < 6; ++i) {
        double y = row0 + i * rowStep;
        if (!(keysByGame && i == 0))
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
    const std::string keys = keysByGame ? std::string("five minutes on the clock")
                                        : std::string("R clears the arena, shield too     P pauses     F11 full "
                                                      "screen     Esc quits     five minutes on the clock");
    // With the game's key line above it, the clock's words go below.
    const double keysY = keysByGame ? 748 : 722;
    SetFont(cr, FittedSize(cr, keys, 17, 940, false), false);
    CenteredTextPath(cr, keys, 512, keysY);
    SetColour(cr, Rgb{0.6, 0.7, 0.85}, 0.8);
    cairo_fill(cr);
    return cv;
}

// Shown over the frozen playfield, centred, 512 by 256 units, with ordinary
// (not additive) blending so that the dark panel darkens what lies beneath;
// its last line says what Escape does there.
CanvasPtr MakePausedPanel(const std::string& escape, bool keysByGame) {
    auto cv = std::make_unique<Canvas>(512, 256);
    cairo_t* cr = cv->cr;
    Panel(cr, 8, 8, 496, 240, 22, 0.88);
    GlowText(cr, "paused", 80, 256, 118, kWhite, Mix(kMint, kCyan, 0.5), kCyan, 12, 1.0);
    const Rgb line = Mix(kCyan, kWhite, 0.6);
    SetFont(cr, 28, true);
    if (!keysByGame) CenteredTextPath(cr, "P to resume", 256, 178);
    SetColour(cr, line);
    cairo_fill(cr);
    SetFont(cr, 22, false);
    CenteredTextPath(cr, escape, 256, 218);
    SetColour(cr, line, 0.8);
    cairo_fill(cr);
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
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetColour(cr, kCyan, 0.9);
    cairo_stroke(cr);
    return cv;
}

}  // namespace paint
