// The checks an image file passes before an image library sees it: here the
// bound on its decoded size, from headers alone (no pixels behind them).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/image_check.h"
#include "tests/support/image_files.h"

namespace {

// A PNG of one row of 8 pixels in the given layout, its IHDR then claiming
// width by height.
std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                      bool transparency = false) {
    static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(kChannels[colourType]) * depth, 0);
    std::vector<std::uint8_t> palette, trns;
    if (colourType == kPngPalette) palette = {0, 0, 0};
    if (transparency) trns.assign(colourType == kPngRgb ? 6 : colourType == kPngGrey ? 2 : 1, 0);
    return WithPngSize(EncodePng(8, 1, depth, colourType, samples, palette, trns), width, height);
}

// A DDS header claiming width by height, without its data.
std::string DdsHeader(std::uint32_t width, std::uint32_t height, const DdsFormat& format) {
    return EncodeDds(static_cast<int>(width), static_cast<int>(height), format, 1, "");
}

struct Case {
    const char* what;
    ImageFormat format;
    std::string file;
    int maxSide;
    // Empty when the file passes. A DDS header that passes the size bound fails
    // later for want of its data.
    const char* problem;
};

constexpr const char* kTooLarge = "decoded size too large";
constexpr const char* kNoData = "data cut short";
constexpr int kDesktopGpu = 32768;  // what many desktop drivers report
constexpr int kLlvmpipe = 16384;    // what this machine's Mesa reports

TEST(ImageCheck, ImagesOf2To31BytesAtAnyStageOfDecodingAreRefused) {
    const ImageFormat png = ImageFormat::kPng, dds = ImageFormat::kDds;
    const Case cases[] = {
        // 8-bit RGBA: 4 bytes a pixel, 23170 squared the largest square below 2^31.
        {"RGBA 32768 square, 2^32 bytes (wraps to 0)", png, PngHeader(32768, 32768, 8, kPngRgba), kDesktopGpu, kTooLarge},
        {"RGBA 32768 by 16384, 2^31 bytes", png, PngHeader(32768, 16384, 8, kPngRgba), kDesktopGpu, kTooLarge},
        {"RGBA 23171 square", png, PngHeader(23171, 23171, 8, kPngRgba), kDesktopGpu, kTooLarge},
        {"RGBA 23170 square", png, PngHeader(23170, 23170, 8, kPngRgba), kDesktopGpu, ""},
        {"RGBA 16384 square, 2^30 bytes", png, PngHeader(16384, 16384, 8, kPngRgba), kDesktopGpu, ""},
        {"RGBA 16384 square, this machine's limit", png, PngHeader(16384, 16384, 8, kPngRgba), kLlvmpipe, ""},
        // 16-bit RGBA: 8 bytes a pixel as decoded.
        {"RGBA16 32768 square", png, PngHeader(32768, 32768, 16, kPngRgba), kDesktopGpu, kTooLarge},
        {"RGBA16 23170 square, 2^32 bytes less a little", png, PngHeader(23170, 23170, 16, kPngRgba), kDesktopGpu, kTooLarge},
        {"RGBA16 16384 square, 2^31 bytes", png, PngHeader(16384, 16384, 16, kPngRgba), kLlvmpipe, kTooLarge},
        {"RGBA16 16384 by 16383", png, PngHeader(16384, 16383, 16, kPngRgba), kLlvmpipe, ""},
        // Grey and palettes become 8-bit RGB (3 bytes), tRNS adds alpha.
        {"grey 1-bit 32768 square, as RGB", png, PngHeader(32768, 32768, 1, kPngGrey), kDesktopGpu, kTooLarge},
        {"grey 8-bit 26755 square, as RGB", png, PngHeader(26755, 26755, 8, kPngGrey), kDesktopGpu, kTooLarge},
        {"grey 8-bit 26754 square, as RGB", png, PngHeader(26754, 26754, 8, kPngGrey), kDesktopGpu, ""},
        {"grey 8-bit with tRNS 26754 square, as RGBA", png, PngHeader(26754, 26754, 8, kPngGrey, true), kDesktopGpu, kTooLarge},
        {"palette 32768 square, as RGB", png, PngHeader(32768, 32768, 8, kPngPalette), kDesktopGpu, kTooLarge},
        {"palette with tRNS 23171 square, as RGBA", png, PngHeader(23171, 23171, 8, kPngPalette, true), kDesktopGpu, kTooLarge},
        {"grey 16-bit 16384 square", png, PngHeader(16384, 16384, 16, kPngGrey), kLlvmpipe, ""},
        {"grey 16-bit with tRNS 16384 square", png, PngHeader(16384, 16384, 16, kPngGrey, true), kLlvmpipe, ""},
        {"RGB 16-bit 16384 square, 6 bytes a pixel", png, PngHeader(16384, 16384, 16, kPngRgb), kLlvmpipe, ""},
        {"RGB 16-bit with tRNS 16384 square, 16-bit RGBA", png, PngHeader(16384, 16384, 16, kPngRgb, true), kLlvmpipe, kTooLarge},
        {"grey and alpha 16-bit 23171 square", png, PngHeader(23171, 23171, 16, kPngGreyAlpha), kDesktopGpu, kTooLarge},
        // DDS: DXTn decode to 8-bit RGBA; the float formats to 32-bit float RGB or RGBA.
        {"DXT1 32768 square", dds, DdsHeader(32768, 32768, kDdsDxt1), kDesktopGpu, kTooLarge},
        {"DXT5 23171 square", dds, DdsHeader(23171, 23171, kDdsDxt5), kDesktopGpu, kTooLarge},
        {"DXT5 23170 square", dds, DdsHeader(23170, 23170, kDdsDxt5), kDesktopGpu, kNoData},
        {"DXT1 16384 square", dds, DdsHeader(16384, 16384, kDdsDxt1), kLlvmpipe, kNoData},
        {"ATI1 26754 square, as RGB", dds, DdsHeader(26754, 26754, kDdsAti1), kDesktopGpu, kNoData},
        {"ATI1 26755 square, as RGB", dds, DdsHeader(26755, 26755, kDdsAti1), kDesktopGpu, kTooLarge},
        {"ARGB32 32768 square", dds, DdsHeader(32768, 32768, kDdsArgb32), kDesktopGpu, kTooLarge},
        {"ARGB32 16384 square", dds, DdsHeader(16384, 16384, kDdsArgb32), kLlvmpipe, kNoData},
        {"A8 23171 square, widened to 32 bits", dds, DdsHeader(23171, 23171, kDdsA8), kDesktopGpu, kTooLarge},
        {"L8 26755 square, as RGB", dds, DdsHeader(26755, 26755, kDdsL8), kDesktopGpu, kTooLarge},
        {"L8 26754 square, as RGB", dds, DdsHeader(26754, 26754, kDdsL8), kDesktopGpu, kNoData},
        {"ABGR16 16384 square", dds, DdsHeader(16384, 16384, kDdsAbgr16), kLlvmpipe, kTooLarge},
        {"ABGR16 16383 square", dds, DdsHeader(16383, 16383, kDdsAbgr16), kLlvmpipe, kNoData},
        {"R16F 13378 square, float RGB", dds, DdsHeader(13378, 13378, kDdsR16f), kLlvmpipe, kTooLarge},
        {"R16F 13377 square, float RGB", dds, DdsHeader(13377, 13377, kDdsR16f), kLlvmpipe, kNoData},
        {"R32F 16384 square", dds, DdsHeader(16384, 16384, kDdsR32f), kLlvmpipe, kTooLarge},
        {"ABGR16F 11586 square, float RGBA", dds, DdsHeader(11586, 11586, kDdsAbgr16f), kLlvmpipe, kTooLarge},
        {"ABGR16F 11585 square, float RGBA", dds, DdsHeader(11585, 11585, kDdsAbgr16f), kLlvmpipe, kNoData},
        {"ABGR32F 32768 square", dds, DdsHeader(32768, 32768, kDdsAbgr32f), kDesktopGpu, kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageClaim claim = CheckImage(c.format, reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(),
                                      c.maxSide);
        EXPECT_EQ(claim.ok, c.problem[0] == '\0');
        EXPECT_STREQ(claim.problem, c.problem);
    }
}

}  // namespace
