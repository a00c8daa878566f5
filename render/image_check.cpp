#include "render/image_check.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t Big32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t Little32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

void PutLittle32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

ImageClaim Reject(ImageClaim claim, const char* problem) {
    claim.ok = false;
    claim.problem = problem;
    return claim;
}

bool SideFits(std::uint32_t side, int maxSide) {
    return side >= 1 && maxSide >= 1 && side <= static_cast<std::uint32_t>(maxSide);
}

// DevIL keeps an image's size in 32-bit unsigned arithmetic and hands it out as
// a signed int; stb_image checks its sizes against INT_MAX. An image is refused
// if it reaches 2^31 bytes at any stage: the file's own depth and channels, the
// library's decoded form, or our 8-bit RGB or RGBA.
constexpr std::uint64_t kDecodedBytesLimit = std::uint64_t(1) << 31;

bool DecodedSizeFits(std::uint32_t width, std::uint32_t height, int pixelBytes) {
    return std::uint64_t(width) * height * static_cast<std::uint64_t>(pixelBytes) < kDecodedBytesLimit;
}

// --- PNG -------------------------------------------------------------------------

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIhdrEnd = 8 + 8 + 13 + 4;  // signature, length and type, data, CRC

bool PngDepthFits(int colourType, int depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// The most bytes a pixel takes on its way to 8-bit RGB or RGBA. The decoders
// expand samples under 8 bits to 8, add an alpha channel for tRNS and decode
// a palette to RGB or RGBA; 16-bit samples are decoded at 16 bits first.
int PngPixelBytes(int colourType, int depth, bool transparency) {
    const int sampleBytes = depth == 16 ? 2 : 1;
    int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    if (colourType == 3) channels = transparency ? 4 : 3;
    else if (transparency && (colourType == 0 || colourType == 2)) ++channels;
    const bool alpha = transparency || colourType == 4 || colourType == 6;
    return std::max(channels * sampleBytes, alpha ? 4 : 3);
}

ImageClaim CheckPng(const std::uint8_t* data, std::size_t size, int maxSide) {
    ImageClaim claim;
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
        return Reject(claim, "no PNG signature");
    if (size < kIhdrEnd) return Reject(claim, "IHDR cut short");
    const std::uint8_t* chunk = data + 8;
    if (Big32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return Reject(claim, "IHDR missing");
    if (Crc32(chunk + 4, 4 + 13) != Big32(chunk + 8 + 13)) return Reject(claim, "IHDR damaged");
    const std::uint8_t* ihdr = chunk + 8;
    std::uint32_t width = Big32(ihdr);
    std::uint32_t height = Big32(ihdr + 4);
    int depth = ihdr[8], colourType = ihdr[9];
    if (!PngDepthFits(colourType, depth) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
        return Reject(claim, "IHDR values invalid");
    if (!SideFits(width, maxSide) || !SideFits(height, maxSide)) return Reject(claim, "size out of range");
    claim.width = static_cast<int>(width);
    claim.height = static_cast<int>(height);

    // Every chunk whole up to IEND: DevIL and libpng spin without end on a chunk
    // that runs past the end of the file or on a file that stops before IEND.
    bool transparency = false;
    for (std::size_t at = kIhdrEnd;;) {
        if (size - at < 8) return Reject(claim, "chunk cut short");
        std::uint32_t length = Big32(data + at);
        if (length > 0x7FFFFFFFu || size - at - 8 < std::size_t(length) + 4) return Reject(claim, "chunk cut short");
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        transparency = transparency || std::memcmp(data + at + 4, "tRNS", 4) == 0;
        at += 12 + std::size_t(length);
    }
    if (!DecodedSizeFits(width, height, PngPixelBytes(colourType, depth, transparency)))
        return Reject(claim, "decoded size too large");
    claim.ok = true;
    return claim;
}

// --- DDS -------------------------------------------------------------------------

constexpr std::size_t kDdsHeaderEnd = 4 + 124;

// Header fields, as offsets into the file.
constexpr std::size_t kHeaderSize = 4, kFlags = 8, kHeight = 12, kWidth = 16, kPitchOrLinear = 20,
                      kDepth = 24, kMipCount = 28, kPixelFormatSize = 76, kPixelFlags = 80, kFourCc = 84,
                      kBitCount = 88, kCaps1 = 108, kCaps2 = 112;

constexpr std::uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8,
                        kFlagPixelFormat = 0x1000, kFlagMipCount = 0x20000, kFlagLinearSize = 0x80000,
                        kFlagDepth = 0x800000;
constexpr std::uint32_t kPixelAlphaPixels = 0x1, kPixelAlpha = 0x2, kPixelFourCc = 0x4, kPixelRgb = 0x40,
                        kPixelLuminance = 0x20000;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCaps2Cube = 0x200, kCaps2CubeFaces = 0xFC00, kCaps2Volume = 0x200000;

constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// The FourCC formats the image library decodes: bytes per 4 by 4 block for the
// compressed ones, bytes per pixel for the others, and the most bytes a pixel
// takes once decoded (8-bit RGBA for DXTn, RGB for ATIn and RXGB, 16-bit RGBA,
// 32-bit float RGB or RGBA for every float format), as DevIL 1.7.8 allocates
// them. DXT4 is left out: the library fails on it.
struct FourCcFormat {
    std::uint32_t code;
    bool compressed;
    int bytes;
    int decodedBytes;
};
constexpr FourCcFormat kFourCcFormats[] = {
    {FourCc('D', 'X', 'T', '1'), true, 8, 4},   {FourCc('D', 'X', 'T', '2'), true, 16, 4},
    {FourCc('D', 'X', 'T', '3'), true, 16, 4},  {FourCc('D', 'X', 'T', '5'), true, 16, 4},
    {FourCc('A', 'T', 'I', '1'), true, 8, 3},   {FourCc('A', 'T', 'I', '2'), true, 16, 3},
    {FourCc('R', 'X', 'G', 'B'), true, 16, 3},
    {36, false, 8, 8},     // 16-bit ABGR
    {111, false, 2, 12},   // 16-bit float R
    {112, false, 4, 12},   // 16-bit float GR
    {113, false, 8, 16},   // 16-bit float ABGR
    {114, false, 4, 12},   // 32-bit float R
    {115, false, 8, 12},   // 32-bit float GR
    {116, false, 16, 16},  // 32-bit float ABGR
};

std::uint64_t LevelBytes(bool compressed, int unitBytes, std::uint64_t width, std::uint64_t height) {
    if (compressed) return std::max<std::uint64_t>(1, (width + 3) / 4) * std::max<std::uint64_t>(1, (height + 3) / 4) * unitBytes;
    return width * height * unitBytes;
}

ImageClaim CheckDds(const std::uint8_t* data, std::size_t size, int maxSide) {
    ImageClaim claim;
    if (size < 4 || std::memcmp(data, "DDS ", 4) != 0) return Reject(claim, "no DDS magic");
    if (size < kDdsHeaderEnd) return Reject(claim, "header cut short");
    if (Little32(data + kHeaderSize) != 124 || Little32(data + kPixelFormatSize) != 32)
        return Reject(claim, "header sizes wrong");
    std::uint32_t width = Little32(data + kWidth);
    std::uint32_t height = Little32(data + kHeight);
    if (!SideFits(width, maxSide) || !SideFits(height, maxSide)) return Reject(claim, "size out of range");
    claim.width = static_cast<int>(width);
    claim.height = static_cast<int>(height);

    std::uint32_t flags = Little32(data + kFlags);
    std::uint32_t pixelFlags = Little32(data + kPixelFlags);
    int unitBytes = 0, pixelBytes = 0;
    if (pixelFlags & kPixelFourCc) {
        std::uint32_t code = Little32(data + kFourCc);
        for (const FourCcFormat& format : kFourCcFormats) {
            if (format.code == code) {
                claim.compressed = format.compressed;
                unitBytes = format.bytes;
                pixelBytes = format.decodedBytes;
            }
        }
        if (unitBytes == 0) return Reject(claim, "unknown compression");
    } else {
        // The layouts the library decodes without reading past its buffer once
        // the top level is widened (see DdsTopLevel).
        std::uint32_t bits = Little32(data + kBitCount);
        bool known = (pixelFlags == kPixelRgb && (bits == 16 || bits == 24 || bits == 32)) ||
                     (pixelFlags == (kPixelRgb | kPixelAlphaPixels) && (bits == 16 || bits == 32)) ||
                     ((pixelFlags == kPixelAlpha || pixelFlags == (kPixelAlpha | kPixelAlphaPixels)) && bits == 8) ||
                     (pixelFlags == kPixelLuminance && bits == 8) ||
                     (pixelFlags == (kPixelLuminance | kPixelAlphaPixels) && bits == 16);
        if (!known) return Reject(claim, "unknown pixel format");
        unitBytes = static_cast<int>(bits / 8);
        // 32 bits at most as read (pixels with alpha widened, see DdsTopLevel);
        // 8-bit RGBA with alpha once converted, else RGB.
        const bool alpha = (pixelFlags & (kPixelAlphaPixels | kPixelAlpha)) != 0;
        pixelBytes = alpha ? 4 : std::max(unitBytes, 3);
    }
    if (!DecodedSizeFits(width, height, pixelBytes)) return Reject(claim, "decoded size too large");

    std::uint32_t caps2 = Little32(data + kCaps2);
    if ((caps2 & kCaps2Volume) || ((flags & kFlagDepth) && Little32(data + kDepth) > 1))
        return Reject(claim, "volume texture");
    claim.faces = 1;
    if (caps2 & kCaps2Cube) {
        claim.faces = 0;
        for (std::uint32_t bit = 0x400; bit & kCaps2CubeFaces; bit <<= 1) claim.faces += (caps2 & bit) != 0;
        if (claim.faces == 0) return Reject(claim, "cube map without faces");
    }

    std::uint32_t levels = (flags & kFlagMipCount) ? Little32(data + kMipCount) : 1;
    if (levels == 0) levels = 1;
    std::uint32_t fullChain = 1;
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++fullChain;
    if (levels > fullChain) return Reject(claim, "more mip levels than the size has");
    claim.levels = static_cast<int>(levels);

    std::uint64_t chainBytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level) {
        std::uint64_t bytes = LevelBytes(claim.compressed, unitBytes, std::max<std::uint32_t>(1, width >> level),
                                         std::max<std::uint32_t>(1, height >> level));
        if (level == 0) claim.topBytes = static_cast<std::size_t>(bytes);
        chainBytes += bytes;
    }
    std::uint64_t dataBytes = chainBytes * static_cast<std::uint64_t>(claim.faces);
    if (dataBytes > size - kDdsHeaderEnd) return Reject(claim, "data cut short");
    claim.dataBytes = static_cast<std::size_t>(dataBytes);
    claim.ok = true;
    return claim;
}

}  // namespace

ImageClaim CheckImage(ImageFormat format, const std::uint8_t* data, std::size_t size, int maxSide) {
    if (data == nullptr) size = 0;
    return format == ImageFormat::kPng ? CheckPng(data, size, maxSide) : CheckDds(data, size, maxSide);
}

std::vector<std::uint8_t> DdsTopLevel(const std::uint8_t* data, const ImageClaim& claim) {
    std::vector<std::uint8_t> out(data, data + kDdsHeaderEnd + claim.topBytes);
    std::uint8_t* header = out.data();
    const std::uint32_t pixelFlags = Little32(header + kPixelFlags);
    std::uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat;
    if ((pixelFlags & kPixelFourCc) != 0) {
        PutLittle32(header + kFlags, flags | kFlagLinearSize);
        PutLittle32(header + kPitchOrLinear, static_cast<std::uint32_t>(claim.topBytes));
    } else {
        // The library reads pixels with alpha 4 bytes at a time whatever their
        // size, past the end of its buffer for the last pixel: give it 32-bit
        // pixels, zero-extended, which the same masks read alike.
        std::size_t pixels = std::size_t(claim.width) * claim.height;
        std::size_t bytes = claim.topBytes / pixels;
        bool widen = (pixelFlags & (kPixelAlphaPixels | kPixelAlpha)) != 0 && (pixelFlags & kPixelLuminance) == 0 &&
                     bytes < 4;
        if (widen) {
            out.assign(data, data + kDdsHeaderEnd);
            out.resize(kDdsHeaderEnd + pixels * 4, 0);
            header = out.data();
            const std::uint8_t* from = data + kDdsHeaderEnd;
            for (std::size_t i = 0; i < pixels; ++i) std::copy_n(from + i * bytes, bytes, header + kDdsHeaderEnd + i * 4);
            PutLittle32(header + kBitCount, 32);
            bytes = 4;
        }
        PutLittle32(header + kFlags, flags | kFlagPitch);
        PutLittle32(header + kPitchOrLinear, static_cast<std::uint32_t>(bytes * claim.width));
    }
    PutLittle32(header + kDepth, 0);
    PutLittle32(header + kMipCount, 0);
    PutLittle32(header + kCaps1, kCapsTexture);
    PutLittle32(header + kCaps2, 0);
    return out;
}
