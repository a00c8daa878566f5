// Writes the seed inputs of the image and sound fuzzers: small valid PNG and
// DDS files of the kinds the game loads, and short Ogg Vorbis files.
// Usage: write_seeds IMAGE_FOLDER SOUND_FOLDER
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/image_files.h"
#include "tools/fixtures/ogg_tone.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string Repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IMAGE_FOLDER SOUND_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string images = argv[1], sounds = argv[2];
    bool ok = true;

    // PNG in each colour type; the last byte of an input picks the mip chain.
    std::vector<std::uint8_t> grey(8 * 8), rgb(5 * 3 * 3), rgba16(4 * 4 * 8), indices(6 * 2);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 4);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 17);
    for (std::size_t i = 0; i < rgba16.size(); ++i) rgba16[i] = static_cast<std::uint8_t>(i * 5);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i % 3);
    ok &= Write(images + "/rgba.png", SolidPng(16, 8, Rgba{200, 100, 50, 128}));
    ok &= Write(images + "/grey.png", EncodePng(8, 8, 8, kPngGrey, grey));
    ok &= Write(images + "/rgb_odd.png", EncodePng(5, 3, 8, kPngRgb, rgb));
    ok &= Write(images + "/rgba16.png", EncodePng(4, 4, 16, kPngRgba, rgba16));
    ok &= Write(images + "/palette.png",
                EncodePng(6, 2, 8, kPngPalette, indices, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 128, 0}));
    // The other layouts the decoders expand: samples under 8 bits, grey with
    // alpha, 16-bit grey with a transparent value, and interlacing.
    std::vector<std::uint8_t> greyAlpha(5 * 4 * 2), packed(2 * 7), grey16(3 * 3 * 2);
    for (std::size_t i = 0; i < greyAlpha.size(); ++i) greyAlpha[i] = static_cast<std::uint8_t>(i * 13);
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<std::uint8_t>(0x1B * (i + 1));
    for (std::size_t i = 0; i < grey16.size(); ++i) grey16[i] = static_cast<std::uint8_t>(i * 29);
    ok &= Write(images + "/grey_alpha.png", EncodePng(5, 4, 8, kPngGreyAlpha, greyAlpha));
    ok &= Write(images + "/grey1.png", EncodePng(16, 7, 1, kPngGrey, packed));
    ok &= Write(images + "/palette2.png", EncodePng(8, 7, 2, kPngPalette, packed, {0, 0, 0, 90, 90, 90, 200, 0, 0, 0, 0, 255}));
    ok &= Write(images + "/grey16_trns.png", EncodePng(3, 3, 16, kPngGrey, grey16, {}, {0x1D, 0x3A}));
    ok &= Write(images + "/rgb_interlaced.png", EncodePng(5, 3, 8, kPngRgb, rgb, {}, {}, true));

    // DDS: compressed with mip levels and as a cube map, and uncompressed.
    const std::string colours("\xE0\x07\x1F\x00\xE4\x1B\x4E\x93", 8);
    const std::string alpha("\xFF\x10\x49\x92\x24\x49\x92\x24", 8);
    ok &= Write(images + "/dxt1_mips.dds", EncodeDds(8, 8, kDdsDxt1, 4, DdsChainData(8, 8, kDdsDxt1, 4, colours)));
    ok &= Write(images + "/dxt3.dds", EncodeDds(4, 4, kDdsDxt3, 1, alpha + colours));
    ok &= Write(images + "/dxt5_odd.dds", EncodeDds(6, 5, kDdsDxt5, 1, DdsChainData(6, 5, kDdsDxt5, 1, alpha + colours)));
    ok &= Write(images + "/dxt5_cube.dds",
                EncodeDds(4, 4, kDdsDxt5, 3, DdsChainData(4, 4, kDdsDxt5, 3, alpha + colours, 6), kDdsAllCubeFaces));
    ok &= Write(images + "/argb_mips.dds", EncodeDds(4, 2, kDdsArgb32, 3, DdsChainData(4, 2, kDdsArgb32, 3, "\x20\x80\xC0\xFF")));
    ok &= Write(images + "/rgb565.dds", EncodeDds(3, 3, kDdsRgb565, 1, Repeat(std::string("\x00\xF8", 2), 9)));
    ok &= Write(images + "/l8.dds", EncodeDds(8, 2, kDdsL8, 1, Repeat("\x7F", 16)));
    ok &= Write(images + "/half.dds", EncodeDds(2, 2, kDdsAbgr16f, 1, Repeat(std::string("\x00\x3C\x00\x00\x00\x00\x00\x3C", 8), 4)));

    // Short tones, mono and stereo, the two chained into one file, and a sound of
    // a single frame, which a looping stream once took seconds per second to mix.
    const std::string mono = sounds + "/mono.ogg", stereo = sounds + "/stereo.ogg";
    ok &= WriteToneOgg(mono, 22050, 1, 2205, 440.0, 0.5f);
    ok &= WriteToneOgg(stereo, 44100, 2, 2205, 660.0, 0.5f, 0.5f);
    ok &= WriteToneOgg(sounds + "/blip.ogg", 44100, 2, 1, 660.0, 0.5f);
    std::ifstream first(mono, std::ios::binary), second(stereo, std::ios::binary);
    std::string chained((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    chained.append((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>());
    ok &= Write(sounds + "/chained.ogg", chained);

    if (!ok) std::fprintf(stderr, "write_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
