// File writers of the asset generator: PNG through libpng, Ogg Vorbis through libvorbisenc.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/ogg_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

// create_directories returns false when the directory is already there, so its result is ignored
// and the final state is checked instead. The error_code overloads report failure through ec
// rather than by throwing.
bool MakeDirs(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Straight RGBA from cairo's premultiplied native-endian ARGB.
std::vector<uint8_t> ToStraightRgba(cairo_surface_t* surface, int w, int h) {
    // Cairo may still hold pending drawing, so it has to be flushed before the pixel memory is
    // read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            uint8_t* out = &rgba[(size_t(y) * w + x) * 4];
            // A clear pixel has no colour to recover, and dividing by its alpha would be a
            // division by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Undoes the premultiplication, with a / 2 added to round to nearest: a stored 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128. The cap handles a colour that exceeds its
            // alpha.
            out[0] = uint8_t(std::min(255u, (r * 255 + a / 2) / a));
            out[1] = uint8_t(std::min(255u, (g * 255 + a / 2) / a));
            out[2] = uint8_t(std::min(255u, (b * 255 + a / 2) / a));
            out[3] = uint8_t(a);
        }
    }
    return rgba;
}

// Grows the colour of visible pixels outwards into the transparent ones, a ring
// per pass; whatever is still uncoloured afterwards takes the average colour.
void BleedColour(std::vector<uint8_t>& rgba, int w, int h) {
    // Only the colour bytes change here, never alpha. Without this step, interpolating between a
    // visible pixel and its clear neighbour would mix in black and darken the sprite's edge.
    std::vector<uint8_t> known(size_t(w) * h), next;
    double sum[3] = {0, 0, 0}, weight = 0;
    for (size_t i = 0; i < known.size(); ++i) {
        known[i] = rgba[i * 4 + 3] != 0;
        double a = rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c) sum[c] += rgba[i * 4 + c] * a;
        weight += a;
    }
    // A wholly clear image has no colour to spread, and the average below would divide by zero.
    if (weight == 0) return;
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int pass = 0; pass < 8; ++pass) {
        // New pixels are marked in next, while neighbours are tested against known. A pixel
        // coloured in this pass therefore feeds no other until the next one, which keeps the
        // growth to a single ring.
        next = known;
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                size_t i = size_t(y) * w + x;
                if (known[i]) continue;
                int acc[3] = {0, 0, 0}, n = 0;
                for (int k = 0; k < 4; ++k) {
                    int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    size_t j = size_t(ny) * w + nx;
                    if (!known[j]) continue;
                    for (int c = 0; c < 3; ++c) acc[c] += rgba[j * 4 + c];
                    ++n;
                }
                if (n == 0) continue;
                for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = uint8_t((acc[c] + n / 2) / n);
                next[i] = 1;
                changed = true;
            }
        }
        known.swap(next);
        if (!changed) break;
    }
    for (size_t i = 0; i < known.size(); ++i) {
        if (known[i]) continue;
        for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = uint8_t(sum[c] / weight + 0.5);
    }
}

}  // namespace

bool WritePng(cairo_surface_t* surface, const std::string& path) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    std::vector<uint8_t> rgba = ToStraightRgba(surface, w, h);
    BleedColour(rgba, w, h);

    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // info is null if either creation failed; libpng accepts a null png here.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(h);
    // The row pointers refer straight into rgba, which must not be resized before the image is
    // written.
    for (int y = 0; y < h; ++y) rows[y] = &rgba[size_t(y) * w * 4];
    // libpng reports errors by jumping back here. The vectors and both libpng pointers are set up
    // beforehand and not changed until the final cleanup, so their values still hold after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing brings out late write errors such as a full disk, since FileCloser drops the result
    // of fclose.
    return std::fflush(file.get()) == 0;
}

bool WriteOgg(const std::vector<float>& stereo, const std::string& path, float quality,
              int serial) {
    // Samples are interleaved left then right, so frame 3 of channel 1 is sample 7.
    return EncodeOgg(path, 44100, 2, long(stereo.size() / 2), quality, serial,
                     [&](long frame, int channel) { return stereo[size_t(frame) * 2 + channel]; });
}
