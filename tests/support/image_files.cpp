/*
 * Builds PNG and DDS files in memory as byte strings, without an image library. A PNG goes from
 * samples to scanlines, then into a zlib stream, then into chunks that carry a length and a CRC;
 * RgbaPng and SolidPng feed that same path, while WithPngSize patches a finished file. A DDS is a
 * 128-byte header followed by the caller's data, which DdsChainData can supply, and both take
 * their sizes from DdsLevelBytes. PNG integers go out big-endian and DDS ones little-endian, so
 * the two Put helpers must not be swapped.
 */
#include "tests/support/image_files.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        // The expression 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
        // so the polynomial is applied without a branch.
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutLittleEndian(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the CRC covers the type and the data. With empty data,
// as for IEND, the chunk is still 12 bytes long.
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
    // The body runs at least once, so empty input still gives one final block of length 0, which
    // the stream needs in order to end.
    do {
        // A stored block has a 16-bit length. 70000 bytes become a block of 65535 and one of 4465,
        // and only the second is marked last.
        std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + len == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        // The length is repeated as its ones' complement, which a decoder checks: 4465 is 0x1171
        // and goes out as 71 11 8E EE.
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    // Adler-32 runs over the raw bytes, not over the block headers. The single byte 5 gives a = 6
    // and b = 6, stored as 00 06 00 06.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// Samples per pixel; grey and palette pictures take the default, one value per pixel.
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
                      const std::vector<std::uint8_t>& transparency, bool interlaced) {
    std::size_t rowBytes = static_cast<std::size_t>(width) * Channels(colourType) * bitDepth / 8;
    // Stops the test binary rather than return a malformed file. Interlacing copies whole pixels
    // by byte offset, so it can't take pixels packed several to a byte.
    if (samples.size() != rowBytes * height || (interlaced && bitDepth < 8)) std::abort();

    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colourType);
    header += std::string(2, '\0');  // deflate, adaptive filtering
    header += static_cast<char>(interlaced ? 1 : 0);

    std::string raw;
    const char* bytes = reinterpret_cast<const char*>(samples.data());
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            raw += '\0';  // filter type none
            raw.append(bytes + y * rowBytes, rowBytes);
        }
    } else {
        // Adam7: seven passes, each a smaller picture of every few pixels.
        const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        const std::size_t pixelBytes = rowBytes / static_cast<std::size_t>(width);
        // Each entry is first x, first y, x step, y step. A 3 by 2 picture uses passes 1, 4, 6 and
        // 7, with 1 + 1 + 1 + 3 = 6 pixels.
        for (const auto& pass : kPasses) {
            // Without this, a pass that has rows but no columns, such as the second at width 3,
            // would still write a stray filter byte.
            if (pass[0] >= width || pass[1] >= height) continue;  // an empty pass has no rows
            for (int y = pass[1]; y < height; y += pass[3]) {
                raw += '\0';
                for (int x = pass[0]; x < width; x += pass[2])
                    raw.append(bytes + y * rowBytes + x * pixelBytes, pixelBytes);
            }
        }
    }

    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    // The order matters to readers: the palette comes before the transparency, and both before the
    // image data.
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

// The cast makes the multiplication run in size_t, so a large picture's pixel count isn't worked
// out in int.
std::string SolidPng(int width, int height, Rgba colour) {
    return RgbaPng(width, height,
                   std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour));
}

// Expects IHDR as the first chunk: 8 bytes of signature, 4 of length and 4 of type put the width
// at offset 16 and the height at 20.
std::string WithPngSize(std::string png, std::uint32_t width, std::uint32_t height) {
    std::string size;
    PutBigEndian(size, width);
    PutBigEndian(size, height);
    png.replace(16, 8, size);
    std::string crc;
    // The CRC covers the 4 type bytes from offset 12 and the 13 bytes of header data, which end at
    // 29, where the CRC itself stands.
    PutBigEndian(crc, Crc32(png.substr(12, 4 + 13)));
    png.replace(29, 4, crc);
    return png;
}

std::size_t DdsLevelBytes(const DdsFormat& format, int width, int height) {
    std::size_t w = static_cast<std::size_t>(std::max(1, width));
    std::size_t h = static_cast<std::size_t>(std::max(1, height));
    // Partial blocks count as whole ones: 5 by 5 pixels take 2 * 2 blocks, and a 1 by 1 level
    // still takes one.
    if (format.blocks) return ((w + 3) / 4) * ((h + 3) / 4) * format.unitBytes;
    return w * h * format.unitBytes;
}

std::string EncodeDds(int width, int height, const DdsFormat& format, int mipLevels, const std::string& data,
                      std::uint32_t caps2) {
    const std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                        kMipCount = 0x20000, kLinearSize = 0x80000;
    const std::uint32_t kFourCcFlag = 0x4;
    bool fourCc = (format.pixelFlags & kFourCcFlag) != 0;
    std::uint32_t flags = kCaps | kHeight | kWidth | kPixelFormat | (fourCc ? kLinearSize : kPitch);
    if (mipLevels > 1) flags |= kMipCount;
    // An 8 by 8 kDdsDxt1 picture gives 2 * 2 * 8 = 32 for the whole level; kDdsRgb24 at width 8
    // gives 8 * 3 = 24 for one row.
    std::uint32_t pitchOrLinear = static_cast<std::uint32_t>(
        fourCc ? DdsLevelBytes(format, width, height) : DdsLevelBytes(format, width, 1));

    std::string dds = "DDS ";
    for (std::uint32_t value : {124u, flags, std::uint32_t(height), std::uint32_t(width), pitchOrLinear, 0u,
                                std::uint32_t(mipLevels)})
        PutLittleEndian(dds, value);
    dds.append(44, '\0');
    for (std::uint32_t value : {32u, format.pixelFlags, format.fourCc, format.bitCount, format.masks[0],
                                format.masks[1], format.masks[2], format.masks[3]})
        PutLittleEndian(dds, value);
    // A mip chain and a non-zero caps2 both set 0x8, so a cube map with a single level carries it
    // too.
    std::uint32_t caps1 = 0x1000 | (mipLevels > 1 ? 0x400008u : 0u) | (caps2 != 0 ? 0x8u : 0u);
    for (std::uint32_t value : {caps1, caps2, 0u, 0u, 0u}) PutLittleEndian(dds, value);
    return dds + data;
}

// All levels of one face come before the next face. The unit must not be empty, since the loop
// advances by its size, and should divide the level size evenly. A 4 by 4 kDdsDxt1 chain of 3
// levels is 3 * 8 = 24 bytes.
std::string DdsChainData(int width, int height, const DdsFormat& format, int mipLevels, const std::string& unit,
                         int faces) {
    std::string data;
    for (int face = 0; face < faces; ++face)
        for (int level = 0; level < mipLevels; ++level) {
            std::size_t bytes = DdsLevelBytes(format, width >> level, height >> level);
            for (std::size_t at = 0; at < bytes; at += unit.size()) data += unit;
        }
    return data;
}

const DdsFormat kDdsDxt1{"DXT1", 0x4, DdsCode("DXT1"), 0, {}, true, 8};
const DdsFormat kDdsDxt2{"DXT2", 0x4, DdsCode("DXT2"), 0, {}, true, 16};
const DdsFormat kDdsDxt3{"DXT3", 0x4, DdsCode("DXT3"), 0, {}, true, 16};
const DdsFormat kDdsDxt5{"DXT5", 0x4, DdsCode("DXT5"), 0, {}, true, 16};
const DdsFormat kDdsAti1{"ATI1", 0x4, DdsCode("ATI1"), 0, {}, true, 8};
const DdsFormat kDdsAti2{"ATI2", 0x4, DdsCode("ATI2"), 0, {}, true, 16};
const DdsFormat kDdsRxgb{"RXGB", 0x4, DdsCode("RXGB"), 0, {}, true, 16};
// Masks apply to the little-endian pixel value, so these pixels lie in the file as blue, green,
// red, alpha.
const DdsFormat kDdsArgb32{"ARGB32", 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false, 4};
const DdsFormat kDdsXrgb32{"XRGB32", 0x40, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}, false, 4};
const DdsFormat kDdsRgb24{"RGB24", 0x40, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}, false, 3};
const DdsFormat kDdsRgb565{"RGB565", 0x40, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, false, 2};
const DdsFormat kDdsArgb1555{"ARGB1555", 0x41, 0, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, false, 2};
const DdsFormat kDdsArgb4444{"ARGB4444", 0x41, 0, 16, {0xF00, 0xF0, 0xF, 0xF000}, false, 2};
const DdsFormat kDdsL8{"L8", 0x20000, 0, 8, {0xFF, 0, 0, 0}, false, 1};
const DdsFormat kDdsA8L8{"A8L8", 0x20001, 0, 16, {0xFF, 0, 0, 0xFF00}, false, 2};
const DdsFormat kDdsA8{"A8", 0x2, 0, 8, {0, 0, 0, 0xFF}, false, 1};
// From here on a plain number stands in the FourCC field, with no bit count or masks. The FourCC
// flag makes EncodeDds write a linear size although blocks is false.
const DdsFormat kDdsAbgr16{"ABGR16", 0x4, 36, 0, {}, false, 8};
const DdsFormat kDdsR16f{"R16F", 0x4, 111, 0, {}, false, 2};
const DdsFormat kDdsAbgr16f{"ABGR16F", 0x4, 113, 0, {}, false, 8};
const DdsFormat kDdsR32f{"R32F", 0x4, 114, 0, {}, false, 4};
const DdsFormat kDdsAbgr32f{"ABGR32F", 0x4, 116, 0, {}, false, 16};
