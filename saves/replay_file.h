// The replay file: how the game stood at the click that started it, what every
// frame consumed (its duration and the input the world reads), and a digest of
// the world for every second of play. Pure data: no window, no sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/constants.h"
#include "base/random.h"

constexpr std::uint32_t kReplayFormatVersion = 1;
// Far above a whole game with a long pause; bounds what a reader takes in.
constexpr std::size_t kReplayFileLimit = 8u << 20;
constexpr std::uint32_t kReplayMaxFrames = 1u << 24;
constexpr std::size_t kReplayMaxEffectValues = 4096;
constexpr std::size_t kReplayMaxVersionLength = 64;
// The game clock, from the start through every frame, stays at or below this
// (twelve days), so that the game's millisecond clock cannot overflow.
constexpr std::int64_t kReplayMaxMs = 1 << 30;
// The longest step the game's frame clock takes in one frame (AdvanceFrameClock
// in app/frame.cpp holds every measured step to 1 to 1000 ms; only the first
// frame of a fresh clock measures 0, and a paused frame whose picture is kept
// holds the clock at 0). A frame outside that was never recorded by the game.
constexpr std::int32_t kReplayMaxFrameMs = 1000;
// A whole game ends once its clock reaches 306 s (kQuitMs in game/update.cpp),
// at most one frame later; the margin is a few frames more. The clock a replay
// runs through, paused frames' steps included, stays within it.
constexpr std::int64_t kReplayMaxPlayMs = kQuitMs + 4 * kReplayMaxFrameMs;
// The game records a digest after each second of play and one after the last frame.
constexpr std::uint32_t kReplayMaxChecks = static_cast<std::uint32_t>(kReplayMaxPlayMs / 1000 + 2);
// Frames of no time. A pause as the game records it (app/pause.cpp) is one
// frame played in full that begins it, its step measured, then frames that
// hold the kept picture and take no time; nothing of the world runs in them.
// The recorder (replay/recording.cpp) keeps a held frame only when its keys or
// buttons differ from the frame before, so a pause of any length makes a few.
// All the held frames of a game together stay within this: a press or a
// release every 5 ms for five minutes of pauses, or a pause of 18 minutes at
// 60 frames a second from a recorder that kept every held frame.
constexpr std::uint32_t kReplayMaxHeldFrames = 1u << 16;
// With a step of at least 1 ms for every frame that is not held (the frame
// clock's shortest, AdvanceFrameClock in app/frame.cpp), a replay holds at
// most 1000 such frames a game second: this many in all, the held ones and
// the first frame of a fresh clock included.
constexpr std::uint32_t kReplayMaxPlayedFrames = static_cast<std::uint32_t>(kReplayMaxPlayMs) + 1;

// The keys the game reads, as bits of sReplayFrame::keys.
enum : std::uint8_t {
    kReplayKeyW = 1,
    kReplayKeyA = 2,
    kReplayKeyS = 4,
    kReplayKeyD = 8,
    kReplayKeyR = 16,
    kReplayKeyEscape = 32,
};

// One pass of the main loop as the game consumed it.
struct sReplayFrame {
    std::int32_t delta = 0;  // ms the frame clock advanced (0 for a paused frame)
    std::uint8_t keys = 0;
    bool button = false;
    bool paused = false;     // the pause was on as the frame began
    float pointerX = 0.0f;   // the pointer across the playfield, 0 to 1 from the left
    float pointerY = 0.0f;   // and up it, 0 to 1 from the bottom
    // The pad's part, as the game consumed it (its Start is in paused).
    float padMoveX = 0.0f;
    float padMoveY = 0.0f;
    float padAimSpeedX = 0.0f;
    float padAimSpeedY = 0.0f;
    bool padChain = false;
    bool padConfirm = false;
    bool aimByPad = false;
    bool operator==(const sReplayFrame& o) const;
    bool operator!=(const sReplayFrame& o) const { return !(*this == o); }
};

struct sReplayCheck {
    std::uint32_t frame = 0;  // the digest is taken after this frame
    std::uint64_t digest = 0;
};

struct sReplay {
    std::string gameVersion;
    std::uint64_t contentDigest = 0;  // the level list and every definition file
    // The game at the click: its clock, the random sequence and the effects
    // that draw from it (their values in the order the game keeps them).
    std::int32_t startElapsedMs = 0;
    sRandomState startRandom = {};
    std::vector<float> startEffects;
    std::uint32_t frameCount = 0;
    std::string frames;  // encoded by cReplayFrameWriter
    std::vector<sReplayCheck> checks;
};

// Appends frames in a compact form: only what changed, runs of equal frames as one byte.
class cReplayFrameWriter {
public:
    // False once kReplayMaxFrames are written: the frame is not kept.
    bool Add(const sReplayFrame& frame);
    // The frames so far, with a pending run written out.
    const std::string& Bytes();
    std::uint32_t Count() const { return count_; }
    // Bytes written so far, with a pending run.
    std::size_t Size() const { return out_.size() + (run_ > 0 ? 1 : 0); }

private:
    void Finish();
    std::string out_;
    sReplayFrame prev_;
    std::uint32_t count_ = 0;
    int run_ = 0;
};

// Reads the frames back one by one; Failed() once the bytes are not frames.
class cReplayFrameReader {
public:
    // bytes must outlive the reader.
    explicit cReplayFrameReader(const std::string& bytes) : bytes_(&bytes) {}
    // The next frame; false at the end or on damage.
    bool Next(sReplayFrame& frame);
    bool Failed() const { return failed_; }

private:
    const std::string* bytes_;
    std::size_t at_ = 0;
    sReplayFrame prev_;
    int repeats_ = 0;
    bool failed_ = false;
};

std::string EncodeReplay(const sReplay& replay);

enum class eReplayRead { kOk, kNotReplay, kOtherFormat, kDamaged };
// Checks everything the file says about itself (its own digest, every length
// and count, every frame) before it is used. why: one line for the player.
eReplayRead DecodeReplay(const std::string& bytes, sReplay& replay, std::string& why);

// The recorded time of a decoded replay's frames: the steps of frames played
// unpaused (a paused frame counts none, the one that begins a pause included).
std::int64_t ReplayRecordedMs(const sReplay& replay);
