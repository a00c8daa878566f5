// Decoding Ogg files and measuring a tone's pitch, for tests that listen.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

struct Sound {
    bool decoded = false;
    long rate = 0;
    int channels = 0;
    long declaredFrames = 0;
    std::vector<float> mono;  // every frame, channels averaged
    float peak = 0;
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
                s.peak = std::max(s.peak, std::fabs(pcm[c][i]));
            }
            s.mono.push_back(sum / s.channels);
        }
    }
    ov_clear(&vf);
    s.decoded = !failed;
    return s;
}

// The fundamental of a tone from the autocorrelation of a window starting 20 ms
// after the strike at `from`: the shortest period that correlates nearly as well as the best one.
inline double Fundamental(const std::vector<float>& x, long rate, size_t from = 0) {
    const size_t start = from + size_t(rate * 0.02), window = 4096;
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
