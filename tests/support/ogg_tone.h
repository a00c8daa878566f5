// Writes small Ogg Vorbis files with libvorbisenc, for the audio tests and benchmarks.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "tools/ogg_writer.h"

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
