// The caption queue: waiting, showing, fading, removal, one caption at a time.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell.h"
#include "core/frame.h"
#include "render/caption.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"

namespace {

const Rgba kBlack{0, 0, 0, 255};

// The queue, frame delta and window size are globals that outlive a test, so the fixture empties
// the queue on both sides and puts the other two back afterwards.
class CaptionTest : public testing::Test {
protected:
    void SetUp() override {
        // Static, so the first test writes the images and later ones reuse the folder; it is still
        // entered each time, because other tests change the working folder.
        static std::string dir;
        if (dir.empty()) {
            dir = TempDir();
            WriteFile(dir + "/data/CapWhite.png", SolidPng(4, 4, Rgba{255, 255, 255, 255}));
            WriteFile(dir + "/data/CapRed.png", SolidPng(4, 4, Rgba{255, 0, 0, 255}));
            WriteFile(dir + "/data/CapGreen.png", SolidPng(4, 4, Rgba{0, 255, 0, 255}));
            WriteFile(dir + "/data/CapBlue.png", SolidPng(4, 4, Rgba{0, 0, 255, 255}));
        }
        EnterDir(dir);
        gCaptionQueue.clear();
    }
    void TearDown() override {
        gCaptionQueue.clear();
        gFrameDelta = 0;
        ResizeWindow(1024, 768);
        ResetPlayfield();
    }

    // One frame over black with the game's alpha blending; the colour shown.
    static Rgba Frame(int delta, int x = 512, int y = 300) {
        ResetPlayfield();
        // Must follow ResetPlayfield, which turns blending off; without it a fading caption would
        // show at full brightness.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gFrameDelta = delta;
        DrawCaptions();
        return ReadBack(x, y);
    }
};

}  // namespace

TEST_F(CaptionTest, EmptyQueueDrawsNothing) {
    EXPECT_TRUE(NearColour(Frame(20), kBlack));
    EXPECT_TRUE(gCaptionQueue.empty());
}

// Delay 500, duration 3500, 20 ms frames.
TEST_F(CaptionTest, WaitsThenShowsOpaqueThenFadesThenGoes) {
    // The delay takes 500 / 20 = 25 frames and the duration 3500 / 20 = 175, so frame 200 ends
    // with 0 left and the caption still queued; frame 201 removes it.
    QueueCaption("CapWhite.png", 3500, 500);
    for (int frame = 1; frame <= 201; ++frame) {
        SCOPED_TRACE(frame);
        Rgba shown = Frame(20);
        if (frame <= 25) {
            // Waiting; the frame in which the delay reaches 0 draws nothing either.
            ASSERT_EQ(gCaptionQueue.size(), 1u);
            EXPECT_EQ(gCaptionQueue.front().delay, 500 - 20 * frame);
            EXPECT_EQ(gCaptionQueue.front().duration, 3500);
            EXPECT_TRUE(NearColour(shown, kBlack));
        } else if (frame <= 200) {
            // Frame 150 leaves 1000, the last opaque one; frame 151 leaves 980, so level 249;
            // frame 200 leaves 0, so level 0.
            int left = 3500 - 20 * (frame - 25);
            ASSERT_EQ(gCaptionQueue.size(), 1u);
            EXPECT_EQ(gCaptionQueue.front().delay, 0);
            EXPECT_EQ(gCaptionQueue.front().duration, left);
            // Opaque for 125 frames, then 50 frames fading to nothing.
            std::uint8_t level = left >= 1000 ? 255 : static_cast<std::uint8_t>(left * 255 / 1000);
            // White blended over black reads back as the alpha itself, so the level serves for all
            // three channels.
            EXPECT_TRUE(NearColour(shown, Rgba{level, level, level, 255}));
        } else {
            EXPECT_TRUE(gCaptionQueue.empty());
            EXPECT_TRUE(NearColour(shown, kBlack));
        }
    }
}

TEST_F(CaptionTest, QueuedCaptionsShowOneAfterAnother) {
    QueueCaption("CapRed.png", 1500, 40);
    QueueCaption("CapGreen.png", 1500, 40);
    QueueCaption("CapBlue.png", 1500, 40);

    // Colours in the order they appear, each run of equal frames once.
    std::vector<char> runs;
    // A caption needs at most 2 waiting frames, 75 shown and 1 to go, so 234 for the three; the
    // limit of 300 only stops a queue that never empties, which the check after the loop then
    // reports.
    for (int frame = 0; frame < 300 && !gCaptionQueue.empty(); ++frame) {
        Rgba shown = Frame(20);
        // Counts the channels above 2, the tolerance NearColour allows for black; each caption
        // lights just one, so two lit channels mean two captions overlap.
        int lit = (shown.r > 2) + (shown.g > 2) + (shown.b > 2);
        ASSERT_LE(lit, 1) << "two captions at once in frame " << frame;
        char c = shown.r > 2 ? 'R' : shown.g > 2 ? 'G' : shown.b > 2 ? 'B' : '.';
        if (runs.empty() || runs.back() != c) runs.push_back(c);
        // Holds only while red is at the front, which also keeps indexes 1 and 2 in range.
        if (gCaptionQueue.size() == 3) {
            // The ones behind keep their values until they reach the front.
            EXPECT_EQ(gCaptionQueue[1].delay, 40);
            EXPECT_EQ(gCaptionQueue[2].duration, 1500);
        }
    }
    EXPECT_TRUE(gCaptionQueue.empty());
    // The dots are the black frames: each caption's delay, and the end of its fade after the last
    // colour.
    EXPECT_EQ(std::string(runs.begin(), runs.end()), ".R.G.B.");
}

TEST_F(CaptionTest, ZeroDurationIsDrawnOnlyInAFrameWithoutTime) {
    QueueCaption("CapWhite.png", 0, 0);
    // Black is read whether or not a caption with alpha 0 is drawn, so the queue's size is what
    // tells this frame from the next.
    EXPECT_TRUE(NearColour(Frame(0), kBlack));  // drawn, alpha 0
    EXPECT_EQ(gCaptionQueue.size(), 1u);
    EXPECT_TRUE(NearColour(Frame(20), kBlack));
    EXPECT_TRUE(gCaptionQueue.empty());

    // Without a frame of delta 0 first, the caption goes in its very first frame.
    QueueCaption("CapWhite.png", 0, 0);
    Frame(20);
    EXPECT_TRUE(gCaptionQueue.empty());
}

// The caption spans x 0..1024 and y -128..640 of the playfield, whatever the
// window size.
TEST_F(CaptionTest, CoversThePlayfieldInAnyWindowSize) {
    // The first three sizes share the playfield's 4:3 shape; the last is taller than wide, so a
    // stretch that depends on shape would show.
    const int sizes[][2] = {{1024, 768}, {800, 600}, {1600, 1200}, {640, 1000}};
    // Points sit on either side of the top edge: row 639 is the last covered and 640 the first
    // left black.
    const struct {
        int x, y;
        bool covered;
    } pixels[] = {{0, 0, true},     {1023, 0, true},   {0, 639, true},   {1023, 639, true},
                  {900, 300, true}, {512, 640, false}, {512, 767, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        ResizeWindow(size[0], size[1]);
        for (const auto& p : pixels) {
            // No delay, so it shows in the first frame, and the 2980 left after it is well above
            // the 1000 where fading starts.
            QueueCaption("CapWhite.png", 3000, 0);
            Rgba shown = Frame(20, p.x, p.y);
            // Each point gets a caption of its own; otherwise the queue would grow and an older,
            // partly spent one would be drawn.
            gCaptionQueue.clear();
            EXPECT_TRUE(NearColour(shown, p.covered ? Rgba{255, 255, 255, 255} : kBlack))
                << p.x << "," << p.y;
        }
    }
}
