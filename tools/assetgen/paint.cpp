/*
 * Draws with cairo and reworks finished pixels: colour mixing, gradient fills, halos, edge fading
 * and outlines. Blur and FadeEdges edit surface memory directly, so they flush cairo before
 * reading and mark the surface dirty after writing. PaintGlowing renders a shape once into a layer
 * of its own, gives copies of it to Blur and stacks the results on the caller's context. The path
 * functions only add outlines, which the caller then fills or strokes.
 */
#include "tools/assetgen/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace paint {

// Linear from a at t = 0 to b at t = 1; t is not clamped, so values outside that range
// extrapolate.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColour(cairo_t* cr, const Rgb& c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void AddStop(cairo_pattern_t* p, double offset, const Rgb& c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

void Blur(cairo_surface_t* surface, double sigma) {
    // The variances of the three box passes add up. For sigma 8 the radius is lround(7.5) = 8, a
    // 17-pixel box of variance 24, so the result has a sigma of sqrt(72), about 8.5. The minimum
    // of 1 means that even a tiny sigma blurs a little.
    const int radius = std::max(1, int(std::lround(sigma - 0.5)));
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);

    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    // x1 is still -1 when no pixel has any alpha; nothing was written, so the surface need not be
    // marked dirty.
    if (x1 < 0) return;
    // Each pass carries colour radius pixels further, three passes 3 * radius; one more pixel is
    // margin.
    const int reach = 3 * radius + 1;
    x0 = std::max(0, x0 - reach), y0 = std::max(0, y0 - reach);
    x1 = std::min(w - 1, x1 + reach), y1 = std::min(h - 1, y1 + reach);
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;

    std::vector<float> px(size_t(bw) * bh * 4), tmp(size_t(std::max(bw, bh)) * 4);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            for (int c = 0; c < 4; ++c)
                px[(size_t(y) * bw + x) * 4 + c] = data[size_t(y + y0) * stride + (x + x0) * 4 + c];

    const float scale = 1.0f / float(2 * radius + 1);
    // Blurs one line of n pixels, with step 4 along a row and bw * 4 down a column. A running sum
    // makes the cost independent of the radius: with radius 2, going from pixel 5 to 6 adds sample
    // 8 and drops sample 3.
    auto blurLine = [&](size_t start, size_t step, int n) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                // The first window has only its right half, as everything left of the line counts
                // as zero. The divisor stays the full box width, so colour thins out at the ends.
                for (int i = 0; i <= radius && i < n; ++i) sum += px[start + i * step + c];
                for (int i = 0; i < n; ++i) {
                    tmp[i * 4 + c] = sum * scale;
                    int add = i + radius + 1, drop = i - radius;
                    if (add < n) sum += px[start + add * step + c];
                    if (drop >= 0) sum -= px[start + drop * step + c];
                }
            }
            // Copied back only once the line is done, because drop still needs the unblurred
            // samples behind i.
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 4; ++c) px[start + i * step + c] = tmp[i * 4 + c];
        }
    };
    for (int y = 0; y < bh; ++y) blurLine(size_t(y) * bw * 4, 4, bw);
    for (int x = 0; x < bw; ++x) blurLine(size_t(x) * 4, size_t(bw) * 4, bh);

    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            const float* p = &px[(size_t(y) * bw + x) * 4];
            // Rounding in the running sums can push values slightly out of range, so alpha is
            // clamped first and then limits the colours.
            float a = std::min(255.0f, std::max(0.0f, p[3]));
            for (int c = 0; c < 4; ++c) {
                float v = std::min(a, std::max(0.0f, p[c]));  // stay premultiplied
                data[size_t(y + y0) * stride + (x + x0) * 4 + c] = uint8_t(v + 0.5f);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}


void PaintGlowing(cairo_t* cr, const std::function<void(cairo_t*)>& shape,
                  std::initializer_list<Glow> glows, double sharpAlpha) {
    cairo_surface_t* target = cairo_get_target(cr);
    const int w = cairo_image_surface_get_width(target);
    const int h = cairo_image_surface_get_height(target);
    Canvas layer(w, h);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // With the same size and transform as cr, the layer matches the target pixel for pixel. That
    // is why cr is set to identity below: the transform is already in the layer and must not apply
    // twice.
    cairo_set_matrix(layer.cr, &m);
    shape(layer.cr);
    cairo_surface_flush(layer.surface);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    for (const Glow& g : glows) {
        // Blur works in place, so each glow starts from a fresh copy of the sharp layer.
        Canvas halo(w, h);
        cairo_set_source_surface(halo.cr, layer.surface, 0, 0);
        cairo_paint(halo.cr);
        cairo_surface_flush(halo.surface);
        Blur(halo.surface, g.sigma);
        cairo_set_source_surface(cr, halo.surface, 0, 0);
        cairo_paint_with_alpha(cr, g.alpha);
    }
    cairo_set_source_surface(cr, layer.surface, 0, 0);
    cairo_paint_with_alpha(cr, sharpAlpha);
    cairo_restore(cr);
}

void FadeEdges(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
            double r = std::sqrt(dx * dx + dy * dy);
            // Full strength up to 0.78 of the way from centre to border, zero from 1.0 on, so the
            // corners are cleared. At r = 0.89, t and the smoothstep k are both 0.5.
            double t = std::min(1.0, std::max(0.0, (1.0 - r) / 0.22));
            double k = t * t * (3 - 2 * t);
            // Scaling all four bytes by the same k keeps the pixel premultiplied.
            for (int c = 0; c < 4; ++c) {
                unsigned char& v = data[y * stride + x * 4 + c];
                v = uint8_t(std::lround(v * k));
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

void ShapePath(cairo_t* cr, Shape shape, double cx, double cy, double r) {
    // Without a new sub-path, the circle's arc would be joined by a line to any current point.
    cairo_new_sub_path(cr);
    switch (shape) {
        case Shape::Circle:
            cairo_arc(cr, cx, cy, r * 0.86, 0, 2 * kPi);
            break;
        case Shape::Triangle: {
            // Pointing up, lowered a little so it looks centred.
            double oy = cy + r * 0.12;
            for (int i = 0; i < 3; ++i) {
                // Since y points down, -kPi / 2 is straight up. The tip lands at cy - 0.88 * r and
                // the base at cy + 0.62 * r.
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
                // Even corners reach r and odd ones 0.42 * r, which makes a star of four points.
                double rr = (i % 2 == 0) ? r : r * 0.42;
                double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            break;
    }
}

// The caller owns the returned pattern; handing it to FillWith releases it.
cairo_pattern_t* CoreGradient(double cx, double cy, double r, const Rgb& c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    AddStop(p, 0.0, kWhite, 1.0);
    AddStop(p, 0.35, Mix(kWhite, c, 0.45), 1.0);
    AddStop(p, 1.0, c, 0.85);
    return p;
}

void FillWith(cairo_t* cr, cairo_pattern_t* p) {
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}


void RadialLight(cairo_t* cr, double cx, double cy, double r, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    for (const Stop& s : stops) AddStop(p, s.offset, s.colour, s.alpha);
    // Start with no path pending, or the arc is joined to it and filled along with it.
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    FillWith(cr, p);
}

// Mirrored about x = 64: each corner at x has a partner at 128 - x, so move them in pairs.
void ShipPath(cairo_t* c) {
    cairo_move_to(c, 64, 10);
    cairo_line_to(c, 84, 62);
    cairo_line_to(c, 114, 96);
    cairo_line_to(c, 82, 88);
    cairo_line_to(c, 64, 104);
    cairo_line_to(c, 46, 88);
    cairo_line_to(c, 14, 96);
    cairo_line_to(c, 44, 62);
    cairo_close_path(c);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    // Cairo links successive arcs with straight lines, which form the sides; closing the path
    // draws the top edge. Keep r within half the shorter side, or the corners overlap.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

}  // namespace paint
