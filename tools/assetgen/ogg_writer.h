// Encodes sound as Ogg Vorbis with libvorbisenc: the asset generator's music and
// effects, and the small files the audio tests make.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// sample(frame, channel) gives each value in -1..1. The serial number makes the
// bytes the same on every run. Returns false if the file could not be written.
inline bool EncodeOgg(const std::string& path, int rate, int channels, long frames, float quality, int serial,
                      const std::function<float(long, int)>& sample) {
    // Lets unique_ptr close the file on each way out of the function, the early returns included.
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        // Only vi has been set up at this point, so it is all there is to clear.
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ARTIST", "Glowchain");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    bool ok = true;
    auto writePage = [&](const ogg_page& page) {
        // Once a write falls short ok stays false, and the short circuit skips the later writes.
        // Encoding still runs to the end, so the cleanup below is reached.
        ok = ok && std::fwrite(page.header, 1, page.header_len, file.get()) == size_t(page.header_len);
        ok = ok && std::fwrite(page.body, 1, page.body_len, file.get()) == size_t(page.body_len);
    };

    ogg_packet header, comments, codebooks;
    // Vorbis needs its three header packets first and in this order. The flush after them ends the
    // page, so the audio starts on a fresh one as the format requires.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) writePage(page);

    const long chunk = 4096;
    long done = 0;
    bool inputDone = false;
    while (!inputDone) {
        // 10000 frames go in as 4096, 4096 and 1808; the next pass finds none left. With no frames
        // at all the first pass already ends the input.
        long n = frames - done < chunk ? frames - done : chunk;
        if (n <= 0) {
            // Zero tells the encoder that the input is over, so it can release what it holds back
            // and mark the last packet.
            vorbis_analysis_wrote(&vd, 0);
            inputDone = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = sample(done + i, c);
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        // Blocks must be drained after each write, the closing one too, because one chunk may
        // complete several blocks or none.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) writePage(page);
            }
        }
    }
    while (ogg_stream_flush(&os, &page) != 0) writePage(page);

    // Torn down in reverse order of use: the block and the analysis state refer to vi, so vi goes
    // last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Flushing here brings out errors in data still buffered, which the writes above could not
    // have shown.
    return ok && std::fflush(file.get()) == 0;
}
