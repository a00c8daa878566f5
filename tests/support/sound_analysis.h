// Decoding Ogg files and the mixer's raw output, measuring levels and a tone's
// pitch, for tests that listen.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Decibels relative to full scale (1.0); silence gives -200.
inline double Dbfs(double linear) { return linear > 1e-10 ? 20.0 * std::log10(linear) : -200.0; }

// Level of interleaved samples: the RMS over every sample of every channel, the
// loudest sample, and the RMS of the loudest 100 ms (how loud a short sound's
// strike is heard), all in dBFS.
struct Levels {
    double rms = -200, peak = -200, loudest = -200;
};

template <typename Sample>
Levels MeasureLevels(const Sample* data, size_t frames, int channels, double fullScale, long rate = 44100) {
    Levels out;
    if (frames == 0 || channels < 1) return out;
    const size_t window = std::min(frames, static_cast<size_t>(rate / 10));
    double sum = 0, peak = 0, windowSum = 0, loudest = 0;
    for (size_t i = 0; i < frames; ++i) {
        double frameSum = 0;
        for (int c = 0; c < channels; ++c) {
            double x = static_cast<double>(data[i * channels + c]) / fullScale;
            frameSum += x * x;
            peak = std::max(peak, std::fabs(x));
        }
        sum += frameSum;
        windowSum += frameSum;
        if (i >= window)
            for (int c = 0; c < channels; ++c) {
                double x = static_cast<double>(data[(i - window) * channels + c]) / fullScale;
                windowSum -= x * x;
            }
        if (i + 1 >= window) loudest = std::max(loudest, windowSum);
    }
    out.rms = Dbfs(std::sqrt(sum / static_cast<double>(frames * channels)));
    out.peak = Dbfs(peak);
    out.loudest = Dbfs(std::sqrt(std::max(loudest, 0.0) / static_cast<double>(window * channels)));
    return out;
}

// Level of one tone in the left channel of interleaved stereo, over frames
// frames from first, in full-scale units.
inline double ToneLevel(const std::vector<int16_t>& raw, size_t first, size_t frames, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < frames; ++i) {
        double phase = 2.0 * M_PI * hz * static_cast<double>(i) / 44100.0;
        re += raw[2 * (first + i)] * std::cos(phase);
        im += raw[2 * (first + i)] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(frames) / 32767.0;
}

struct Sound {
    bool decoded = false;
    long rate = 0;
    int channels = 0;
    long declaredFrames = 0;
    std::vector<float> mono;         // every frame, channels averaged
    std::vector<float> interleaved;  // every frame as decoded
    float peak = 0;
    Levels Measure() const {
        return MeasureLevels(interleaved.data(), interleaved.size() / std::max(channels, 1), channels, 1.0, rate);
    }
};

inline Sound DecodeOgg(const std::string& path) {
    Sound s;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return s;
    vorbis_info* info = ov_info(&vf, -1);
    s.rate = info->rate;
    s.channels = info->channels;
    s.declaredFrames = long(ov_pcm_total(&vf, -1));
    int section = 0;
    bool failed = false;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            failed = true;
            break;
        }
        for (long i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < s.channels; ++c) {
                sum += pcm[c][i];
                s.interleaved.push_back(pcm[c][i]);
                s.peak = std::max(s.peak, std::fabs(pcm[c][i]));
            }
            s.mono.push_back(sum / s.channels);
        }
    }
    ov_clear(&vf);
    s.decoded = !failed;
    return s;
}

// The mixer's output as SDL's disk driver writes it: 16-bit stereo, interleaved.
inline std::vector<int16_t> ReadRawStereo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 4 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// The fundamental of a tone from the autocorrelation of a window starting 20 ms
// after the strike at `from`: the shortest period that correlates nearly as well as the best one.
inline double Fundamental(const std::vector<float>& x, long rate, size_t from = 0, size_t window = 4096) {
    const size_t start = from + size_t(rate * 0.02);
    const int minLag = int(rate / 3000), maxLag = int(rate / 120);
    if (x.size() < start + window + maxLag) return 0;
    std::vector<double> r(maxLag + 2, 0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0, e0 = 0, e1 = 0;
        for (size_t i = start; i < start + window; ++i) {
            sum += double(x[i]) * x[i + lag];
            e0 += double(x[i]) * x[i];
            e1 += double(x[i + lag]) * x[i + lag];
        }
        r[lag] = sum / std::sqrt(e0 * e1 + 1e-12);
    }
    double best = *std::max_element(r.begin() + minLag, r.begin() + maxLag + 1);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] < 0.9 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        double denom = r[lag - 1] - 2 * r[lag] + r[lag + 1];
        double shift = denom != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / denom : 0;
        return rate / (lag + shift);
    }
    return 0;
}
