// Writes small Ogg Vorbis files with libvorbisenc, for the audio tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/ogg_writer.h"

// value(frame, channel) gives each sample in -1..1; parent folders are made.
// Returns false if the file could not be written.
inline bool WriteOgg(const std::string& path, int rate, int channels, long frames,
                     const std::function<float(long, int)>& value) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return EncodeOgg(path, rate, channels, frames, 0.5f, 1234, value);
}

// A sine tone: amplitude amp on the first channel, amp * otherGain on the others.
inline bool WriteToneOgg(const std::string& path, int rate, int channels, long frames, double hz, float amp,
                         float otherGain = 1.0f) {
    return WriteOgg(path, rate, channels, frames, [=](long i, int c) {
        float v = amp * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
        return c == 0 ? v : v * otherGain;
    });
}

// Silence of any length, as an ordinary encoder makes it (a few bytes a block),
// written in a moment: a second of silence is encoded, then one of its steady
// long blocks is repeated until the stream holds frames frames.
inline bool WriteLongSilenceOgg(const std::string& path, int rate, int channels, std::int64_t frames) {
    struct Packet {
        std::vector<unsigned char> bytes;
        std::int64_t granule;
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_packet header[3];
    vorbis_analysis_headerout(&vd, &vc, &header[0], &header[1], &header[2]);
    std::vector<Packet> packets;
    for (const ogg_packet& p : header) packets.push_back({{p.packet, p.packet + p.bytes}, 0});
    const long second = rate;
    float** buffer = vorbis_analysis_buffer(&vd, int(second));
    for (int c = 0; c < channels; ++c) std::fill_n(buffer[c], second, 0.0f);
    vorbis_analysis_wrote(&vd, int(second));
    vorbis_analysis_wrote(&vd, 0);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet p;
        while (vorbis_bitrate_flushpacket(&vd, &p) != 0) packets.push_back({{p.packet, p.packet + p.bytes}, p.granulepos});
    }
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    // Packets up to the middle of the second, then the middle one again and again:
    // a long block between long blocks, each adding the same number of frames.
    if (packets.size() < 9) return false;
    const std::size_t middle = 3 + (packets.size() - 3) / 2;
    const std::int64_t step = packets[middle].granule - packets[middle - 1].granule;
    if (step <= 0 || packets[middle + 1].granule - packets[middle].granule != step || frames <= packets[middle].granule)
        return false;

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    bool ok = true;
    auto writePages = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            ok = ok && std::fwrite(page.header, 1, page.header_len, file.get()) == size_t(page.header_len);
            ok = ok && std::fwrite(page.body, 1, page.body_len, file.get()) == size_t(page.body_len);
        }
    };
    std::int64_t granule = 0;
    for (std::int64_t n = 0; ok; ++n) {
        const Packet& from = packets[std::min<std::size_t>(std::size_t(n), middle)];
        granule = std::size_t(n) <= middle ? from.granule : granule + step;
        const bool last = granule >= frames;
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(from.bytes.data());
        p.bytes = long(from.bytes.size());
        p.b_o_s = n == 0;
        p.e_o_s = last;
        p.granulepos = last ? frames : granule;  // the last block is cut to the length
        p.packetno = n;
        ogg_stream_packetin(&os, &p);
        writePages(n == 2);  // the headers on pages of their own
        if (last) break;
    }
    writePages(true);
    ogg_stream_clear(&os);
    return ok && std::fflush(file.get()) == 0;
}
