// The decoding of sample files: whole, when a sample is made, or ahead on a
// thread of the game's (MixerDecodeAhead). Nothing here touches the device.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "audio/mixer_types.h"
#include "audio/ogg_decoder.h"

namespace {

constexpr int kMaxRate = 384000;
// Room a sample gets before it decodes: what the file claims, up to this.
constexpr int64_t kReserveFrames = 1 << 20;

// Never freed: a decoding thread may still be filling an entry while the
// process ends.
std::mutex& gAheadLock = *new std::mutex;
std::map<std::string, std::unique_ptr<DecodedAhead>>& gAhead = *new std::map<std::string, std::unique_ptr<DecodedAhead>>;

}  // namespace

DecodedAhead* AheadEntry(const char* path) {
    std::lock_guard<std::mutex> lock(gAheadLock);
    std::unique_ptr<DecodedAhead>& entry = gAhead[path];
    if (!entry) entry = std::make_unique<DecodedAhead>();
    return entry.get();
}

std::unique_ptr<cOggDecoder> OpenOgg(const char* path, int& result) {
    std::unique_ptr<cOggDecoder> ogg(PlatformOpenOgg(path, result));
    if (!ogg) return nullptr;
    if (ogg->channels < 1 || ogg->channels > 2 || ogg->rate < 1 || ogg->rate > kMaxRate || ogg->frames <= 0) {
        result = kMixerErrFormat;
        return nullptr;
    }
    result = kMixerOk;
    return ogg;
}

int DecodeWhole(const char* path, int& rate, int& chans, std::vector<float>& data,
                const std::atomic<bool>* stop) {
    int result = kMixerOk;
    std::unique_ptr<cOggDecoder> ogg = OpenOgg(path, result);
    if (!ogg) return result;
    rate = ogg->rate;
    chans = ogg->channels;
    const int64_t frames = std::min(ogg->frames, kMixerMaxSampleFrames + 1);

    // The length is what the file's last page claims: room is made as frames
    // decode, so a file cannot claim its way to a huge allocation.
    try {
        data.reserve(static_cast<size_t>(std::min<int64_t>(frames, kReserveFrames) + 1) * chans);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    int64_t count = 0;
    int holes = 0;
    while (count < frames) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return kMixerErrNotReady;
        int want = static_cast<int>(std::min<int64_t>(frames - count, 4096));
        try {
            data.resize(static_cast<size_t>(count + want + 1) * chans);
        } catch (const std::bad_alloc&) {
            return kMixerErrMemory;
        }
        long got = ogg->Read(data.data() + count * chans, want);
        if (got == kOggHole && ++holes < kMaxHoles) continue;
        if (got <= 0) break;
        count += got;
    }
    if (count == 0 || count > kMixerMaxSampleFrames) return kMixerErrFormat;
    data.resize(static_cast<size_t>(count) * chans);
    return kMixerOk;
}

void MixerDecodeAhead(const char* path, const std::atomic<bool>* stop) {
    if (path == nullptr) return;
    DecodedAhead* ahead = AheadEntry(path);
    if (ahead->state.load(std::memory_order_acquire) != DecodedAhead::kWaiting) return;
    int rate = 0, chans = 0;
    std::vector<float> data;
    int result = DecodeWhole(path, rate, chans, data, stop);
    // Stopped: left waiting, as a file not reached yet is.
    if (result == kMixerErrNotReady) return;
    ahead->rate = rate;
    ahead->chans = chans;
    ahead->data = std::move(data);
    ahead->state.store(result == kMixerOk ? DecodedAhead::kDecoded : DecodedAhead::kFailed,
                       std::memory_order_release);
}
