/*
 * Checks that every length field in a Vorbis comment header stays inside the packet that holds it,
 * without keeping any comment text. VorbisCommentsFit has ReadSecondPacket join that packet from
 * its Ogg pages, then steps through its lengths. The file must be seekable and stand at the start
 * of a page; its position is put back afterwards.
 */
#include "audio/ogg_headers.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uint32_t Le32(const unsigned char* p) {
    // The top byte is widened to unsigned first, since as an int a value of 0x80 or more would be
    // shifted into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The first two packets of the first logical stream, joined from its pages.
bool ReadSecondPacket(std::FILE* file, std::vector<unsigned char>& packet) {
    int packetsDone = 0;
    bool haveSerial = false;
    std::uint32_t serial = 0;
    unsigned char header[27];
    unsigned char lacing[255];
    std::vector<unsigned char> body;
    while (std::fread(header, 1, sizeof header, file) == sizeof header) {
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return false;
        const int segments = header[26];
        if (std::fread(lacing, 1, static_cast<size_t>(segments), file) != static_cast<size_t>(segments)) return false;
        size_t bodySize = 0;
        for (int i = 0; i < segments; ++i) bodySize += lacing[i];
        body.resize(bodySize);
        if (std::fread(body.data(), 1, bodySize, file) != bodySize) return false;
        const std::uint32_t pageSerial = Le32(header + 14);
        if (!haveSerial) {
            haveSerial = true;
            serial = pageSerial;
        } else if (pageSerial != serial) {
            // The page's body is already read, so the next read starts at the following page
            // header.
            continue;  // another logical stream's page
        }
        size_t at = 0;
        for (int i = 0; i < segments; ++i) {
            // Only the second packet is kept; the first is just counted past.
            if (packetsDone == 1) packet.insert(packet.end(), body.begin() + at, body.begin() + at + lacing[i]);
            at += lacing[i];
            // A segment of 255 means the packet goes on, perhaps in the next page: 510 bytes come
            // as 255, 255, 0.
            if (lacing[i] < 255 && ++packetsDone == 2) return true;
        }
    }
    return false;
}

}  // namespace

bool VorbisCommentsFit(std::FILE* file) {
    const long start = std::ftell(file);
    if (start < 0) return false;
    std::vector<unsigned char> packet;
    const bool read = ReadSecondPacket(file, packet);
    // The seek comes before the test of read, so the position is restored for a malformed file
    // too.
    if (std::fseek(file, start, SEEK_SET) != 0 || !read) return false;

    // Type 3, "vorbis", the vendor string, the comment count and each comment.
    const size_t size = packet.size();
    if (size < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
    size_t at = 7;
    auto take = [&](std::uint64_t bytes) {
        // at never exceeds size, so the subtraction cannot wrap.
        if (bytes > size - at) return false;
        at += static_cast<size_t>(bytes);
        return true;
    };
    if (!take(4)) return false;
    if (!take(Le32(packet.data() + at - 4))) return false;  // the vendor string
    if (!take(4)) return false;
    const std::uint64_t count = Le32(packet.data() + at - 4);
    // With 40 bytes left, a count above 10 fails here before the loop.
    if (count > (size - at) / 4) return false;  // each comment needs at least its length
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!take(4) || !take(Le32(packet.data() + at - 4))) return false;
    }
    return true;
}
