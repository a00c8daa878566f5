// The replay file, without a game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "base/random.h"
#include "io/fnv1a.h"
#include "saves/replay_file.h"

namespace {

// Copies the bits instead of converting the number, which is how a NaN with a chosen payload can
// be made.
float FloatFromBits(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Frames with every part changing alone and together, long runs and odd values.
std::vector<sReplayFrame> SampleFrames() {
    // Each frame is made by changing the one before it, since the encoding stores what differs
    // from the previous frame. Later tests rely on the start: frames[1] is a plain default frame.
    std::vector<sReplayFrame> frames;
    sReplayFrame f;
    frames.push_back(f);  // equal to the reader's start
    for (int i = 0; i < 300; ++i) frames.push_back(f);  // a run longer than one run byte
    f.delta = 16;
    f.pointerX = 0.5f;
    f.pointerY = 0.25f;
    f.button = true;
    frames.push_back(f);
    // Mixes the changes: delta goes 17, 16, 16 and round again, the pointer moves by -0.003 to
    // 0.003, and keys runs through 0 to 39.
    for (int i = 0; i < 40; ++i) {
        f.delta = (i % 3 == 0) ? 17 : 16;
        f.pointerX += 0.001f * static_cast<float>(i % 7) - 0.003f;
        f.keys = static_cast<std::uint8_t>(i % 64);
        frames.push_back(f);
    }
    // The pad: each part alone, then all together.
    f.padMoveX = 0.75f;
    frames.push_back(f);
    f.padAimSpeedY = -1100.0f;
    frames.push_back(f);
    f.padChain = true;
    frames.push_back(f);
    f.padConfirm = true;
    f.aimByPad = true;
    f.padMoveY = -0.5f;
    f.padAimSpeedX = 3.5f;
    frames.push_back(f);
    f.paused = true;
    f.delta = 0;
    // The first of these differs from the frame before it, which leaves 128 repeats, exactly what
    // one run byte can hold.
    for (int i = 0; i < 129; ++i) frames.push_back(f);
    f.paused = false;
    // From here on the values are ones the frame encoding must carry but a replay file may not: a
    // negative step and the two ends of the 32-bit range. SampleReplay replaces them.
    f.delta = -5;
    f.pointerX = -0.0f;
    f.pointerY = FloatFromBits(0x7fc00001);  // a NaN keeps its bits
    frames.push_back(f);
    f.delta = std::numeric_limits<std::int32_t>::max();
    f.pointerX = 1e30f;
    // Too small for a normal float, so it would come back as zero if anything flushed it.
    f.pointerY = -1e-40f;
    frames.push_back(f);
    f.delta = std::numeric_limits<std::int32_t>::min();
    frames.push_back(f);
    return frames;
}

// A replay that DecodeReplay accepts, with a distinct value in each field so that a mix-up would
// show. Other tests spoil one part of it, so it has to stay valid itself.
sReplay SampleReplay() {
    sReplay r;
    r.gameVersion = "1.2.3";
    r.contentDigest = 0x0123456789abcdefull;
    r.startElapsedMs = 4321;
    ResetRandom();
    // Moves the generator away from its reset state, so a decoder that merely reset it would be
    // noticed.
    for (int i = 0; i < 77; ++i) GameRand();
    r.startRandom = SaveRandomState();
    r.startEffects = {1.0f, -2.5f, 3.25f};
    cReplayFrameWriter writer;
    bool paused = false;
    for (sReplayFrame f : SampleFrames()) {
        // A file holds only steps of the game's frame clock: forward, at most a
        // second, and none only in the first frame or a held one; it begins
        // with the click, and a pause with a frame of its step.
        const bool stillUnpaused = f.delta == 0 && !f.paused && writer.Count() > 0;
        const bool pauseBegins = f.paused && !paused;
        // Steps the file format refuses become 7 ms: the -5, both ends of the range, the repeated
        // zeros at the start and the zero that begins the pause. The very first frame may keep its
        // 0.
        if (f.delta < 0 || f.delta > kReplayMaxFrameMs || stillUnpaused || (pauseBegins && f.delta == 0)) f.delta = 7;
        // Comes after the line above so that it has the last word: of the 129 paused frames the
        // first keeps 7 and the other 128 take no time.
        if (f.paused && paused) f.delta = 0;
        if (writer.Count() == 0) f.button = true;
        paused = f.paused;
        EXPECT_TRUE(writer.Add(f));
    }
    r.frames = writer.Bytes();
    r.frameCount = writer.Count();
    // Checks must rise by frame and stay below frameCount, so the last one sits on frameCount - 1.
    r.checks = {{0, 1}, {300, 0xffffffffffffffffull}, {r.frameCount - 1, 42}};
    return r;
}

TEST(ReplayFrames, ComeBackBitForBitAndRunsCostOneByte) {
    const std::vector<sReplayFrame> frames = SampleFrames();
    cReplayFrameWriter writer;
    for (const sReplayFrame& f : frames) writer.Add(f);
    const std::string bytes = writer.Bytes();
    EXPECT_EQ(writer.Count(), frames.size());

    cReplayFrameReader reader(bytes);
    sReplayFrame got;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(reader.Next(got)) << "frame " << i;
        // Needs a comparison by bits: with the ordinary float comparison the NaN would differ from
        // itself, and -0.0 would pass for 0.0.
        EXPECT_TRUE(got == frames[i]) << "frame " << i;
    }
    EXPECT_FALSE(reader.Next(got));
    // Next returns false both at the end and on damage; Failed is what tells the two apart.
    EXPECT_FALSE(reader.Failed());

    // 10000 equal frames after the first: a byte for every 128.
    cReplayFrameWriter still;
    for (int i = 0; i < 10001; ++i) still.Add(frames[1]);
    // 10000 / 128 is 78 in whole numbers, so the limit is 80 bytes: one for the first frame, 78
    // full runs and one for the rest.
    EXPECT_LE(still.Bytes().size(), 1u + 10000u / 128u + 1u);
}

TEST(ReplayFile, ComesBackWhole) {
    const sReplay r = SampleReplay();
    sReplay back;
    std::string why;
    ASSERT_EQ(DecodeReplay(EncodeReplay(r), back, why), eReplayRead::kOk) << why;
    EXPECT_EQ(back.gameVersion, r.gameVersion);
    EXPECT_EQ(back.contentDigest, r.contentDigest);
    EXPECT_EQ(back.startElapsedMs, r.startElapsedMs);
    // The generator's state is compared word by word, since the same front index over other words
    // would give another sequence.
    EXPECT_EQ(std::memcmp(back.startRandom.words, r.startRandom.words, sizeof r.startRandom.words), 0);
    EXPECT_EQ(back.startRandom.front, r.startRandom.front);
    EXPECT_EQ(back.startEffects, r.startEffects);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.frameCount, r.frameCount);
    ASSERT_EQ(back.checks.size(), r.checks.size());
    for (std::size_t i = 0; i < r.checks.size(); ++i) {
        EXPECT_EQ(back.checks[i].frame, r.checks[i].frame);
        EXPECT_EQ(back.checks[i].digest, r.checks[i].digest);
    }
}

// The file's own check lies last; rewriting it makes a file whose damage is
// in its structure, as a hostile file's would be.
std::string Reseal(std::string bytes) {
    // Drops the old eight bytes, hashes what is left and appends the result lowest byte first. The
    // input must hold at least those eight bytes.
    bytes.resize(bytes.size() - 8);
    const std::uint64_t h = Fnv1a(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(h >> (8 * i)));
    return bytes;
}

TEST(ReplayFile, EveryCutAndEveryFlippedByteIsRefused) {
    const std::string good = EncodeReplay(SampleReplay());
    sReplay back;
    std::string why;
    // Stops one short of the full size, so the whole file, which is valid, is not among the cuts.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const eReplayRead got = DecodeReplay(good.substr(0, n), back, why);
        EXPECT_NE(got, eReplayRead::kOk) << "cut at " << n;
        EXPECT_FALSE(why.empty());
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // Exclusive or with a nonzero value changes the byte whatever it was. The loop reaches the
        // eight check bytes too.
        bad[i] = static_cast<char>(bad[i] ^ 0x10);
        EXPECT_NE(DecodeReplay(bad, back, why), eReplayRead::kOk) << "byte " << i;
    }
}

TEST(ReplayFile, SaysWhichWayItIsWrong) {
    sReplay back;
    std::string why;
    EXPECT_EQ(DecodeReplay("GIF89a and so on", back, why), eReplayRead::kNotReplay);
    EXPECT_EQ(why, "not a replay file");

    std::string other = EncodeReplay(SampleReplay());
    other[17] = 7;  // the format version follows the 17 bytes of the name
    EXPECT_EQ(DecodeReplay(Reseal(other), back, why), eReplayRead::kOtherFormat);
    EXPECT_EQ(why, "replay format version 7, this game plays version 1");
    // Another version is named before the file's own check is read.
    EXPECT_EQ(DecodeReplay(other, back, why), eReplayRead::kOtherFormat);

    // Sealed again, so that only the structure is wrong.
    struct sCase {
        const char* what;
        void (*spoil)(sReplay&);
    } cases[] = {
        {"more frames than it holds", [](sReplay& r) { r.frameCount += 1; }},
        {"fewer frames than it holds", [](sReplay& r) { r.frameCount -= 1; }},
        {"frames past the limit", [](sReplay& r) { r.frameCount = kReplayMaxFrames + 1; }},
        {"a check after the last frame", [](sReplay& r) { r.checks.back().frame = r.frameCount; }},
        {"checks out of order", [](sReplay& r) { std::swap(r.checks[0], r.checks[1]); }},
        {"pad flags it does not know", [](sReplay& r) { r.frames = std::string("\x10\x08", 2); r.frameCount = 1; r.checks.clear(); }},
        {"a varint of more than 32 bits", [](sReplay& r) { r.frames = std::string("\x01\xff\xff\xff\xff\x7f", 6); r.frameCount = 1; r.checks.clear(); }},
        {"random state of no generator", [](sReplay& r) { r.startRandom.front = 200; }},
        {"a rear index past the state, three behind the front modulo its size", [](sReplay& r) {
             // Three behind 6 is 3, and 34 modulo 31 is also 3. The distance alone looks right, so
             // the index has to be checked against the size of the state as well.
             r.startRandom.front = 6;
             r.startRandom.rear = 34;
         }},
        {"a start clock and frames that together pass twelve days", [](sReplay& r) {
             cReplayFrameWriter w;
             sReplayFrame f;
             // 536870912 ms, a little over six days. It fits the step's 32 bits, yet together with
             // a start clock one second below the limit it goes past it.
             f.delta = 1 << 29;
             w.Add(f);
             r.startElapsedMs = kReplayMaxMs - 1000;
             r.frames = w.Bytes();
             r.frameCount = 1;
             r.checks.clear();
         }},
        {"a clock before the start", [](sReplay& r) { r.startElapsedMs = -1; }},
        {"a frame that runs the clock back", [](sReplay& r) {
             cReplayFrameWriter w;
             sReplayFrame f;
             f.delta = -16;
             w.Add(f);
             r.frames = w.Bytes();
             r.frameCount = 1;
             r.checks.clear();
         }},
        {"frames that run the clock past twelve days", [](sReplay& r) {
             cReplayFrameWriter w;
             sReplayFrame f;
             f.delta = 1 << 29;
             // Three such steps make 1610612736 ms, about eighteen and a half days.
             for (int i = 0; i < 3; ++i) w.Add(f);
             r.frames = w.Bytes();
             r.frameCount = 3;
             r.checks.clear();
         }},
        {"a run beyond the frames", [](sReplay& r) { r.frames += std::string(100000, '\xff'); }},
        {"more digests than a whole game records", [](sReplay& r) {
             r.checks.clear();
             // Runs to kReplayMaxChecks inclusive, which is one check too many. Staying below
             // frameCount keeps each check on a frame that exists, so the number of checks is what
             // is wrong.
             for (std::uint32_t i = 0; i <= kReplayMaxChecks && i < r.frameCount; ++i) r.checks.push_back({i, i});
         }},
    };
    for (const sCase& c : cases) {
        // A fresh sample for each row, so that one row's damage does not carry over into the next.
        sReplay r = SampleReplay();
        c.spoil(r);
        EXPECT_EQ(DecodeReplay(EncodeReplay(r), back, why), eReplayRead::kDamaged) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(why.rfind("damaged", 0), 0u) << c.what << ": " << why;
    }
}

// Frames as runs of equal ones: how many, their step, paused or not.
struct sFrameRun {
    std::uint32_t count;
    std::int32_t delta;
    bool paused;
};
// The first frame clicks, as the one that starts a game does, unless click is false.
std::string ReplayOf(std::initializer_list<sFrameRun> runs, bool click = true) {
    sReplay r = SampleReplay();
    cReplayFrameWriter w;
    for (const sFrameRun& run : runs) {
        sReplayFrame f;
        f.delta = run.delta;
        f.paused = run.paused;
        for (std::uint32_t i = 0; i < run.count; ++i) {
            // Goes by the writer's count and not by i, so the click lands on the first frame
            // written even when the first run is empty, and later runs do not click again.
            f.button = click && w.Count() == 0;
            EXPECT_TRUE(w.Add(f));
        }
    }
    r.frames = w.Bytes();
    r.frameCount = w.Count();
    // The sample's own checks may lie beyond these frames, so one on the last frame replaces them.
    // At least one frame is needed, or the subtraction would wrap round.
    r.checks = {{r.frameCount - 1, 5}};
    return EncodeReplay(r);
}

TEST(ReplayFile, HoldsOnlyFramesTheGameRecordsAndNoMoreThanAWholeGame) {
    // The number of frames of the longest step, 1000 ms, that fills the permitted playing time.
    // One more frame of 1 ms is then already too much.
    const std::uint32_t wholeGame = static_cast<std::uint32_t>(kReplayMaxPlayMs / 1000);
    // recordedMs is the time of the unpaused frames: two pauses among three runs of 10 frames at
    // 16 ms give 480, and the pauses' own steps of 5 and 1000 ms are left out. Refused rows carry
    // 0, which is not compared.
    struct sCase {
        const char* what;
        std::string bytes;
        bool ok;
        std::int64_t recordedMs;
    } cases[] = {
        {"a game at 60 frames a second", ReplayOf({{0, 0, false}, {19125, 16, false}}), true, 19125 * 16},
        {"the first frame of a fresh clock takes no time", ReplayOf({{1, 0, false}, {10, 16, false}}), true, 160},
        {"an unpaused frame of no time later on", ReplayOf({{10, 16, false}, {1, 0, false}}), false, 0},
        {"a flood of frames of no time", ReplayOf({{1, 16, false}, {1u << 20, 0, false}}), false, 0},
        {"a frame of the longest step", ReplayOf({{1, 16, false}, {1, kReplayMaxFrameMs, false}}), true, 1016},
        {"a frame beyond the longest step", ReplayOf({{1, 16, false}, {1, kReplayMaxFrameMs + 1, false}}), false, 0},
        {"a paused frame beyond the longest step", ReplayOf({{1, 16, false}, {2, 900000000, true}}), false, 0},
        {"paused frames count no time",
         ReplayOf({{100, 16, false}, {1, 16, true}, {1000, 0, true}, {100, 16, false}}), true, 3200},
        {"two pauses", ReplayOf({{10, 16, false}, {1, 5, true}, {3, 0, true}, {10, 16, false}, {1, 1000, true},
                                 {1, 0, true}, {10, 16, false}}),
         true, 480},
        {"the most held frames a game has",
         ReplayOf({{100, 16, false}, {1, 16, true}, {kReplayMaxHeldFrames, 0, true}, {100, 16, false}}), true, 3200},
        {"one held frame more",
         ReplayOf({{100, 16, false}, {1, 16, true}, {kReplayMaxHeldFrames + 1, 0, true}, {100, 16, false}}), false, 0},
        {"a long pause: a day at 144 frames a second",
         ReplayOf({{100, 16, false}, {1, 16, true}, {144u * 86400u, 0, true}, {100, 16, false}}), false, 0},
        {"no click to start: frames on the splash screen",
         ReplayOf({{1, 16, false}, {10, 16, false}}, false), false, 0},
        {"16.7 million paused frames on the splash screen, never clicking",
         ReplayOf({{1, 16, false}, {kReplayMaxFrames - 1, 0, true}}, false), false, 0},
        {"a paused first frame", ReplayOf({{1, 16, true}, {10, 16, false}}), false, 0},
        {"a pause beginning with a frame of no time", ReplayOf({{10, 16, false}, {5, 0, true}, {10, 16, false}}),
         false, 0},
        {"a paused frame of its own step after the pause began",
         ReplayOf({{10, 16, false}, {1, 16, true}, {1, 16, true}, {10, 16, false}}), false, 0},
        {"a whole game with its margin", ReplayOf({{wholeGame, 1000, false}}), true, kReplayMaxPlayMs},
        {"more than a whole game", ReplayOf({{wholeGame, 1000, false}, {1, 1, false}}), false, 0},
        {"more than a whole game in paused steps", ReplayOf({{10, 16, false}, {wholeGame, 1000, true}}), false, 0},
        {"a whole game in steps of one millisecond",
         ReplayOf({{static_cast<std::uint32_t>(kReplayMaxPlayMs), 1, false}}), true, kReplayMaxPlayMs},
    };
    for (const sCase& c : cases) {
        sReplay back;
        std::string why;
        const eReplayRead got = DecodeReplay(c.bytes, back, why);
        EXPECT_EQ(got == eReplayRead::kOk, c.ok) << c.what << ": " << why;
        // The recorded time is read only from a replay that decoded, so a wrong refusal gives one
        // failure and not two.
        if (c.ok && got == eReplayRead::kOk) {
            EXPECT_EQ(ReplayRecordedMs(back), c.recordedMs) << c.what;
        }
        if (!c.ok) {
            // The exact message matters: it shows that the row broke the rules on frames and was
            // not refused for some other damage.
            EXPECT_EQ(why, "damaged: it holds frames the game never records") << c.what;
        }
    }
}

TEST(ReplayFile, AHugeCountInASmallFileIsRefusedWithoutTakingMemory) {
    // An effects count of four billion in a file of a hundred bytes.
    std::string bytes = EncodeReplay(SampleReplay());
    // The fields before the count: name 17, version 4, text length 1, "1.2.3" 5, digest 8, start
    // clock 4, 31 words of random state, and two index bytes, 165 in all. A change to the layout
    // or to the sample's version text has to be followed here, or the test spoils another field.
    const std::size_t effectsAt = 17 + 4 + 1 + 5 + 8 + 4 + 31 * 4 + 2;
    for (int i = 0; i < 4; ++i) bytes[effectsAt + i] = '\xff';
    sReplay back;
    std::string why;
    // Sealed again, since otherwise the file's own check would fail and the count would not be
    // what is tested.
    EXPECT_EQ(DecodeReplay(Reseal(bytes), back, why), eReplayRead::kDamaged);
    // Still empty, so the claimed count did not size the vector before it was refused; as floats
    // it would take about 16 GiB.
    EXPECT_TRUE(back.startEffects.empty());
}

}  // namespace
