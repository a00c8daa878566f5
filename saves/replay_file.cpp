/*
 * Turns a recorded game into bytes and back, and refuses bytes that no recorded game could have
 * produced. The writer stores each frame as its difference from the one before; the reader keeps
 * the same previous frame and undoes the steps in the same order, so the two must change together.
 * EncodeReplay puts the start state before those frame bytes and the digests after them, then ends
 * with a checksum. DecodeReplay tests the checksum, then the lengths, then every frame through the
 * reader, and leaves an empty replay when a test fails.
 */
#include "saves/replay_file.h"

#include <algorithm>
#include <cstring>

#include "io/fnv1a.h"

namespace {

const char kMagic[] = "GLOWCHAIN REPLAY\n";
const std::size_t kMagicLength = sizeof kMagic - 1;

// Tag byte of a frame: which parts follow. A set top bit is a run instead:
// the previous frame again, (tag & 0x7f) + 1 times.
enum : std::uint8_t {
    // The parts follow the tag in the order of these bits, lowest first: tag 5 is followed by the
    // delta and then the X step.
    kTagDelta = 1,
    kTagFlags = 2,
    kTagX = 4,
    kTagY = 8,
    kTagPadFlags = 16,
    kTagPadMove = 32,
    kTagPadAim = 64,
    kTagRun = 0x80,
};
const int kMaxRun = 128;

// The float's exact bit pattern, copied with memcpy because reading it through a cast pointer
// would break the aliasing rules of C++. Comparing patterns makes a NaN equal to itself and tells
// 0.0 from -0.0, so values that compare equal are the same bit for bit.
std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
float FromBits(std::uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Keys beyond the low six bits are dropped here. Frame comparison uses this byte too, so they
// never make two frames differ.
std::uint8_t Flags(const sReplayFrame& f) {
    return static_cast<std::uint8_t>((f.keys & 63) | (f.button ? 64 : 0) | (f.paused ? 128 : 0));
}
std::uint8_t PadFlags(const sReplayFrame& f) {
    return static_cast<std::uint8_t>((f.padChain ? 1 : 0) | (f.padConfirm ? 2 : 0) | (f.aimByPad ? 4 : 0));
}
// The reader refuses a pad byte with a bit outside these. The byte made by Flags needs no such
// mask, as its eight bits are all in use.
const std::uint8_t kPadFlagsKnown = 7;


// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xac 0x02.
// Values below 128 take one byte, the largest five.
void PutVarint(std::string& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
// Interleaves the signs so that small steps either way stay small numbers: 0, -1, 1, -2 become 0,
// 1, 2, 3. Without it -1 would be 0xffffffff and take five bytes.
std::uint32_t ZigZag(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
// The right-hand bracket is 0 for an even value and all ones for an odd one, which flips the
// halved value: 3 gives 1, flipped to -2.
std::int32_t UnZigZag(std::uint32_t v) {
    return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

void PutU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads little-endian values from a byte range; every read is checked, and
// once one fails all later ones fail too.
class cCursor {
public:
    cCursor(const std::string& bytes, std::size_t begin, std::size_t end) : b_(bytes), at_(begin), end_(end) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return at_ == end_; }
    std::size_t Left() const { return end_ - at_; }
    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return static_cast<std::uint8_t>(b_[at_++]);
    }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b_[at_++])) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        // Two statements, because the order in which the operands of | are evaluated is not fixed
        // and the low half comes first in the file.
        const std::uint64_t lo = U32();
        const std::uint64_t hi = U32();
        return lo | (hi << 32);
    }
    std::uint32_t Varint() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t byte = U8();
            if (!ok_) return 0;
            // The fifth byte has room for only the top four bits. A larger one, or one whose top
            // bit asks for a sixth, is refused, so the value cannot silently lose bits.
            if (shift == 28 && byte > 0x0f) break;  // more than 32 bits
            v |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return v;
        }
        ok_ = false;
        return 0;
    }
    // n bytes as a string; n is checked against what is left first.
    std::string Bytes(std::size_t n) {
        if (!Need(n)) return std::string();
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }
    void Fail() { ok_ = false; }

private:
    bool Need(std::size_t n) {
        // Compares with what is left instead of adding n to at_, which could wrap for a huge n.
        if (!ok_ || end_ - at_ < n) ok_ = false;
        return ok_;
    }
    const std::string& b_;
    std::size_t at_;
    std::size_t end_;
    bool ok_ = true;
};

}  // namespace

namespace {

// A float as a step of its bits from the previous value: small moves, few bytes.
void PutFloatStep(std::string& out, float now, float before) {
    // The subtraction is unsigned and wraps, and the reader's addition wraps back, so any pair of
    // values survives. From one positive float to the next larger the bits grow by 1, which
    // becomes 2 and fits one byte.
    PutVarint(out, ZigZag(static_cast<std::int32_t>(Bits(now) - Bits(before))));
}

bool SameMove(const sReplayFrame& a, const sReplayFrame& b) {
    return Bits(a.padMoveX) == Bits(b.padMoveX) && Bits(a.padMoveY) == Bits(b.padMoveY);
}
bool SameAim(const sReplayFrame& a, const sReplayFrame& b) {
    return Bits(a.padAimSpeedX) == Bits(b.padAimSpeedX) && Bits(a.padAimSpeedY) == Bits(b.padAimSpeedY);
}

}  // namespace

// Two frames are equal exactly when the encoding could not tell them apart; Add relies on this to
// count a frame as a repeat.
bool sReplayFrame::operator==(const sReplayFrame& o) const {
    return delta == o.delta && Flags(*this) == Flags(o) && Bits(pointerX) == Bits(o.pointerX) &&
           Bits(pointerY) == Bits(o.pointerY) && PadFlags(*this) == PadFlags(o) && SameMove(*this, o) &&
           SameAim(*this, o);
}

bool cReplayFrameWriter::Add(const sReplayFrame& frame) {
    if (count_ >= kReplayMaxFrames) return false;
    ++count_;
    // The first frame gets a tag of its own even when it equals the default prev_; that tag is
    // then 0.
    if (count_ > 1 && frame == prev_) {
        if (++run_ == kMaxRun) Finish();
        return true;
    }
    // A pending run repeats prev_, so its byte must go out before this frame's and before prev_
    // changes.
    Finish();
    std::uint8_t tag = 0;
    if (frame.delta != prev_.delta) tag |= kTagDelta;
    if (Flags(frame) != Flags(prev_)) tag |= kTagFlags;
    if (Bits(frame.pointerX) != Bits(prev_.pointerX)) tag |= kTagX;
    if (Bits(frame.pointerY) != Bits(prev_.pointerY)) tag |= kTagY;
    if (PadFlags(frame) != PadFlags(prev_)) tag |= kTagPadFlags;
    if (!SameMove(frame, prev_)) tag |= kTagPadMove;
    if (!SameAim(frame, prev_)) tag |= kTagPadAim;
    PutU8(out_, tag);
    if (tag & kTagDelta) PutVarint(out_, ZigZag(frame.delta));
    if (tag & kTagFlags) PutU8(out_, Flags(frame));
    if (tag & kTagX) PutFloatStep(out_, frame.pointerX, prev_.pointerX);
    if (tag & kTagY) PutFloatStep(out_, frame.pointerY, prev_.pointerY);
    if (tag & kTagPadFlags) PutU8(out_, PadFlags(frame));
    if (tag & kTagPadMove) {
        PutFloatStep(out_, frame.padMoveX, prev_.padMoveX);
        PutFloatStep(out_, frame.padMoveY, prev_.padMoveY);
    }
    if (tag & kTagPadAim) {
        PutFloatStep(out_, frame.padAimSpeedX, prev_.padAimSpeedX);
        PutFloatStep(out_, frame.padAimSpeedY, prev_.padAimSpeedY);
    }
    prev_ = frame;
    return true;
}

const std::string& cReplayFrameWriter::Bytes() {
    Finish();
    return out_;
}

void cReplayFrameWriter::Finish() {
    if (run_ == 0) return;
    // Three repeats give 0x82, which the reader takes as one frame now and two more to come.
    PutU8(out_, static_cast<std::uint8_t>(kTagRun | (run_ - 1)));
    run_ = 0;
}

// Rebuilds each frame in prev_, starting from the same default as the writer. Bytes that run out
// between frames are a plain end; bytes that run out within one set failed_, which no later call
// clears. frame is written only on success.
bool cReplayFrameReader::Next(sReplayFrame& frame) {
    if (failed_) return false;
    if (repeats_ > 0) {
        --repeats_;
        frame = prev_;
        return true;
    }
    cCursor in(*bytes_, at_, bytes_->size());
    if (in.AtEnd()) return false;
    const std::uint8_t tag = in.U8();
    if (tag & kTagRun) {
        repeats_ = tag & 0x7f;
    } else {
        if (tag & kTagDelta) prev_.delta = UnZigZag(in.Varint());
        if (tag & kTagFlags) {
            const std::uint8_t flags = in.U8();
            prev_.keys = flags & 63;
            prev_.button = (flags & 64) != 0;
            prev_.paused = (flags & 128) != 0;
        }
        auto step = [&](float& v) { v = FromBits(Bits(v) + static_cast<std::uint32_t>(UnZigZag(in.Varint()))); };
        if (tag & kTagX) step(prev_.pointerX);
        if (tag & kTagY) step(prev_.pointerY);
        if (tag & kTagPadFlags) {
            const std::uint8_t flags = in.U8();
            if (flags & ~kPadFlagsKnown) in.Fail();
            prev_.padChain = (flags & 1) != 0;
            prev_.padConfirm = (flags & 2) != 0;
            prev_.aimByPad = (flags & 4) != 0;
        }
        if (tag & kTagPadMove) {
            step(prev_.padMoveX);
            step(prev_.padMoveY);
        }
        if (tag & kTagPadAim) {
            step(prev_.padAimSpeedX);
            step(prev_.padAimSpeedY);
        }
    }
    if (!in.ok()) {
        failed_ = true;
        return false;
    }
    at_ = bytes_->size() - in.Left();
    frame = prev_;
    return true;
}

// The frames must have their last run written out, as cReplayFrameWriter::Bytes leaves them, and
// frameCount must match them, or DecodeReplay will refuse the result.
std::string EncodeReplay(const sReplay& r) {
    std::string out(kMagic, kMagicLength);
    PutU32(out, kReplayFormatVersion);
    const std::string version = r.gameVersion.substr(0, kReplayMaxVersionLength);
    PutU8(out, static_cast<std::uint8_t>(version.size()));
    out += version;
    PutU64(out, r.contentDigest);
    PutU32(out, static_cast<std::uint32_t>(r.startElapsedMs));
    for (std::uint32_t word : r.startRandom.words) PutU32(out, word);
    PutU8(out, r.startRandom.front);
    PutU8(out, r.startRandom.rear);
    const std::size_t effects = std::min(r.startEffects.size(), kReplayMaxEffectValues);
    PutU32(out, static_cast<std::uint32_t>(effects));
    for (std::size_t i = 0; i < effects; ++i) PutU32(out, Bits(r.startEffects[i]));
    PutU32(out, r.frameCount);
    PutU32(out, static_cast<std::uint32_t>(r.frames.size()));
    out += r.frames;
    PutU32(out, static_cast<std::uint32_t>(r.checks.size()));
    for (const sReplayCheck& c : r.checks) {
        PutU32(out, c.frame);
        PutU64(out, c.digest);
    }
    PutU64(out, Fnv1a(out));
    return out;
}

eReplayRead DecodeReplay(const std::string& bytes, sReplay& r, std::string& why) {
    r = sReplay{};
    if (bytes.size() < kMagicLength || bytes.compare(0, kMagicLength, kMagic) != 0) {
        why = "not a replay file";
        return eReplayRead::kNotReplay;
    }
    cCursor head(bytes, kMagicLength, bytes.size());
    // The version is read before the checksum is tried, so that a file of another format gets its
    // own answer instead of being called damaged.
    const std::uint32_t format = head.U32();
    if (!head.ok()) {
        why = "damaged: it ends before its format version";
        return eReplayRead::kDamaged;
    }
    if (format != kReplayFormatVersion) {
        why = "replay format version " + std::to_string(format) + ", this game plays version " +
              std::to_string(kReplayFormatVersion);
        return eReplayRead::kOtherFormat;
    }
    // The least size, 17 + 4 + 8 = 29 bytes, also keeps the subtraction below from wrapping.
    if (bytes.size() > kReplayFileLimit || bytes.size() < kMagicLength + 4 + 8) {
        why = "damaged: its length is impossible";
        return eReplayRead::kDamaged;
    }
    const std::size_t bodyEnd = bytes.size() - 8;
    cCursor tail(bytes, bodyEnd, bytes.size());
    std::uint64_t stored = tail.U64();
    if (Fnv1a(bytes.data(), bodyEnd) != stored) {
        why = "damaged: its contents do not match its own check";
        return eReplayRead::kDamaged;
    }

    // A failure lasts in the cursor, so the fields are read in a row and tested together; failed
    // reads yield zeros or empty strings meanwhile.
    cCursor in(bytes, kMagicLength + 4, bodyEnd);
    const std::uint8_t versionLength = in.U8();
    if (versionLength > kReplayMaxVersionLength) in.Fail();
    r.gameVersion = in.Bytes(versionLength);
    r.contentDigest = in.U64();
    r.startElapsedMs = static_cast<std::int32_t>(in.U32());
    for (std::uint32_t& word : r.startRandom.words) word = in.U32();
    r.startRandom.front = in.U8();
    r.startRandom.rear = in.U8();
    r.startRandom.seeded = true;
    const std::uint32_t effects = in.U32();
    // Tested before the resize, so that a false count cannot claim memory the file does not back.
    // The 64-bit product cannot wrap.
    if (effects > kReplayMaxEffectValues || effects * 4ull > in.Left()) in.Fail();
    if (in.ok()) {
        r.startEffects.resize(effects);
        for (float& v : r.startEffects) v = FromBits(in.U32());
    }
    r.frameCount = in.U32();
    if (r.frameCount > kReplayMaxFrames) in.Fail();
    const std::uint32_t frameBytes = in.U32();
    r.frames = in.Bytes(frameBytes);
    const std::uint32_t checks = in.U32();
    // Each check takes 4 + 8 = 12 bytes, and together they must fill the rest exactly, so nothing
    // may trail them.
    if (checks > r.frameCount || checks > kReplayMaxChecks || checks * 12ull != in.Left()) in.Fail();
    if (!in.ok()) {
        why = "damaged: a part of it is missing or out of range";
        r = sReplay{};
        return eReplayRead::kDamaged;
    }
    r.checks.resize(checks);
    for (std::size_t i = 0; i < r.checks.size(); ++i) {
        r.checks[i].frame = in.U32();
        r.checks[i].digest = in.U64();
        if (r.checks[i].frame >= r.frameCount || (i > 0 && r.checks[i].frame <= r.checks[i - 1].frame)) in.Fail();
    }
    // front has to lie three places past rear, counted round kWords. A rear equal to kWords would
    // pass that test just like a rear of 0, hence the range tests as well.
    if (in.ok() && ((r.startRandom.rear + 3) % sRandomState::kWords != r.startRandom.front ||
                    r.startRandom.front >= sRandomState::kWords || r.startRandom.rear >= sRandomState::kWords)) {
        in.Fail();
    }

    if (r.startElapsedMs < 0 || r.startElapsedMs > kReplayMaxMs) in.Fail();

    // Every frame must decode and be one the game records: a step of the
    // frame clock (none only for the first frame or a held one), the whole
    // within a game; and there must be exactly as many as it says. Each frame
    // costs a check its time, so what no game records is refused at the first
    // such frame, before any of it is played (replay_file.h gives each bound).
    std::uint32_t count = 0;
    std::uint32_t held = 0;
    bool previousPaused = false;
    std::int64_t clockMs = r.startElapsedMs;
    std::int64_t playMs = 0;
    if (in.ok()) {
        cReplayFrameReader frames(r.frames);
        sReplayFrame frame;
        bool unplayable = false;
        // Goes at most one frame past the stated count: with frameCount 10, an eleventh frame
        // makes count 11, ends the loop and fails the comparison after it.
        while (count <= r.frameCount && frames.Next(frame)) {
            ++count;
            clockMs += frame.delta;
            playMs += frame.delta;
            unplayable = frame.delta < 0 || frame.delta > kReplayMaxFrameMs ||
                         (frame.delta == 0 && !frame.paused && count > 1) || clockMs > kReplayMaxMs ||
                         playMs > kReplayMaxPlayMs;
            if (count == 1) {
                // The recording begins in the frame whose click leaves the splash
                // screen, which is never paused: no frame comes before the click.
                unplayable = unplayable || frame.paused || !(frame.button || frame.padConfirm);
            } else if (frame.paused) {
                // A pause begins with a frame of its step; the frames after it hold.
                unplayable = unplayable || (previousPaused ? frame.delta != 0 : frame.delta == 0);
            }
            if (frame.paused && frame.delta == 0) ++held;
            // Each held frame raises the limit by one, so in effect only the others count against
            // kReplayMaxPlayedFrames.
            unplayable = unplayable || held > kReplayMaxHeldFrames || count > kReplayMaxPlayedFrames + held;
            previousPaused = frame.paused;
            if (unplayable) break;
        }
        if (unplayable) {
            why = "damaged: it holds frames the game never records";
            r = sReplay{};
            return eReplayRead::kDamaged;
        }
        if (frames.Failed() || count != r.frameCount) in.Fail();
    }
    if (!in.ok()) {
        why = "damaged: a part of it is missing or out of range";
        r = sReplay{};
        return eReplayRead::kDamaged;
    }
    return eReplayRead::kOk;
}

// Unpaused frames of 16 and 17 ms, then a paused one of 16 and a held one of 0, give 33.
std::int64_t ReplayRecordedMs(const sReplay& replay) {
    // DecodeReplay let through only frames that decode, none running the clock back.
    cReplayFrameReader frames(replay.frames);
    sReplayFrame frame;
    std::int64_t ms = 0;
    while (frames.Next(frame))
        if (!frame.paused) ms += frame.delta;
    return ms;
}
