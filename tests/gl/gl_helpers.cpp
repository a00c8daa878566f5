#include "tests/gl/gl_helpers.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/files.h"

namespace {

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type) + data;
    out += typed;
    PutBigEndian(out, Crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    do {
        std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + len == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

int Channels(int colourType) {
    switch (colourType) {
        case kPngRgb:
            return 3;
        case kPngGreyAlpha:
            return 2;
        case kPngRgba:
            return 4;
        default:
            return 1;
    }
}

}  // namespace

std::string EncodePng(int width, int height, int bitDepth, int colourType,
                      const std::vector<std::uint8_t>& samples,
                      const std::vector<std::uint8_t>& palette,
                      const std::vector<std::uint8_t>& transparency) {
    std::size_t rowBytes = static_cast<std::size_t>(width) * Channels(colourType) * bitDepth / 8;
    if (samples.size() != rowBytes * height) std::abort();

    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colourType);
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter type none
        raw.append(reinterpret_cast<const char*>(samples.data()) + y * rowBytes, rowBytes);
    }

    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    if (!palette.empty()) PutChunk(png, "PLTE", std::string(palette.begin(), palette.end()));
    if (!transparency.empty()) {
        PutChunk(png, "tRNS", std::string(transparency.begin(), transparency.end()));
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", "");
    return png;
}

std::string RgbaPng(int width, int height, const std::vector<Rgba>& pixels) {
    std::vector<std::uint8_t> samples;
    for (const Rgba& p : pixels) samples.insert(samples.end(), {p.r, p.g, p.b, p.a});
    return EncodePng(width, height, 8, kPngRgba, samples);
}

std::string SolidPng(int width, int height, Rgba colour) {
    return RgbaPng(width, height,
                   std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour));
}

std::string EnterFreshDir() {
    std::string dir = TempDir();
    EnterDir(dir);
    return dir;
}

void ResetPlayfield() {
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
}

Rgba ReadBack(int x, int y) {
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "before reading " << x << "," << y;
    Rgba p = ReadPixel(x, y);
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "reading " << x << "," << y;
    return p;
}

::testing::AssertionResult NearColour(Rgba got, Rgba want) {
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
           << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
}
