// Text on the generator's canvases: fonts, measuring, and glowing lines.
#include <string>

#include "tools/assetgen/paint.h"

namespace paint {

void SetFont(cairo_t* cr, double size, bool bold, const char* family) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double TextAdvance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

double FittedSize(cairo_t* cr, const std::string& text, double size, double width, bool bold) {
    SetFont(cr, size, bold);
    double w = TextAdvance(cr, text);
    return w > width ? size * width / w : size;
}

void CenteredTextPath(cairo_t* cr, const std::string& text, double cx, double y) {
    cairo_move_to(cr, cx - TextAdvance(cr, text) / 2, y);
    cairo_text_path(cr, text.c_str());
}

void GlowText(cairo_t* cr, const std::string& text, double size, double cx, double y,
              const Rgb& top, const Rgb& bottom, const Rgb& glow, double glowSigma,
              double glowAlpha, bool bold) {
    PaintGlowing(cr,
                 [&](cairo_t* c) {
                     SetFont(c, size, bold);
                     CenteredTextPath(c, text, cx, y);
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
                     SetFont(c, size, bold);
                     CenteredTextPath(c, text, cx, y);
                     SetColour(c, glow);
                     cairo_fill(c);
                 },
                 {{glowSigma, glowAlpha}, {glowSigma * 0.35, glowAlpha * 0.6}}, 0.0);
}

}  // namespace paint
