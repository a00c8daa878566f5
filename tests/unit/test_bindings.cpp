// The keys bound to the game's actions: their names, the settings' bind lines,
// the keys refused, and the world reading actions, not keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "replay/frame_input.h"
#include "core/input.h"
#include "core/volume.h"
#include "base/constants.h"
#include "saves/settings.h"
#include "core/action_keys.h"

namespace {

// Follows a key from a bind line or a direct request into the bindings of sSettings, and from
// there to the actions that the world reads and a replay frame stores. The parsing tests work on
// local settings, while BindActionKey and the input calls work on the shared gSettings, so tests
// that use those set it to defaults first. Letter and digit keys are their lower-case character
// codes; the arrow, function and keypad keys here have codes from 256 up.
TEST(Bindings, KeyNamesGoBothWays) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{'w', "W"},       {273, "Up"},      {276, "Left"},    {32, "Space"},      {13, "Return"},
                 {304, "Left Shift"}, {292, "F11"},  {282, "F1"},      {296, "F15"},       {'-', "-"},
                 {'=', "="},       {'1', "1"},       {256, "Keypad 0"}, {271, "Keypad Enter"}, {kNoKey, "none"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KeyName(c.code), c.name) << c.code;
        // 12345 is the code of no row, so a lookup that returned true without writing its result
        // would fail the next check.
        int back = 12345;
        ASSERT_TRUE(KeyFromName(c.name, back)) << c.name;
        EXPECT_EQ(back, c.code) << c.name;
    }
    int code = 0;
    // Lookup ignores case, while KeyName has one spelling for each code.
    EXPECT_TRUE(KeyFromName("up", code));
    EXPECT_EQ(code, 273);
    EXPECT_TRUE(KeyFromName("left shift", code));
    EXPECT_EQ(code, 304);
    // F15 is the last function key in the table above, so F0 and F16 fall just outside. The empty
    // name must fail too, since KeyName returns it for codes that have no name.
    for (const char* bad : {"", "Upp", "F16", "F0", "Keypad 10", "W W", "\x01", "\xc3\xa9"}) {
        EXPECT_FALSE(KeyFromName(bad, code)) << bad;
    }
    // Codes with no name (SDL 1.2 has no upper-case letter keys).
    for (int none : {0, int('W'), 200, 400}) EXPECT_EQ(KeyName(none), "") << none;
}

TEST(Bindings, BindLinesReadWriteAndKeepTheUnknown) {
    sSettings s;
    EXPECT_EQ(s.keys, DefaultKeyBindings());
    // The defaults write no bind lines: the file is as it was.
    EXPECT_EQ(FormatSettings(s), "glowchain settings 1\nvolume 10\nmuted no\n");

    const std::string file =
        "glowchain settings 1\nvolume 10\nmuted no\nbind up Up\nbind chain space\nbind jump J\n"
        "bind down Hyper\nbind pause Escape\n";
    std::vector<std::string> others;
    // The read is kOk although three bind lines cannot be used: they go to others and their
    // actions keep the defaults, so Down is still 's'.
    ASSERT_EQ(ParseSettings(file, s, &others), PlayerFileRead::kOk);
    EXPECT_EQ(s.keys[kActionUp], 273);
    EXPECT_EQ(s.keys[kActionChain], 32);
    EXPECT_EQ(s.keys[kActionDown], 's');
    EXPECT_EQ(s.keys[kActionPause], 'p') << "Escape cannot be bound";
    // A later version's action or key name stays in the file as it stands.
    EXPECT_EQ(others, (std::vector<std::string>{"bind jump J", "bind down Hyper", "bind pause Escape"}));
    // Names are written from the key code, so "space" in the file comes back as "Space". The
    // unknown lines follow in their old order.
    EXPECT_EQ(FormatSettings(s, others),
              "glowchain settings 1\nvolume 10\nmuted no\nbind up Up\nbind chain Space\nbind jump J\n"
              "bind down Hyper\nbind pause Escape\n");

    // One key on two actions that meet: the line gets it, the default gives way;
    // of two lines the later. Actions that never meet may share a key.
    sSettings two;
    ASSERT_EQ(ParseSettings("glowchain settings 1\nbind pause W\n", two), PlayerFileRead::kOk);
    EXPECT_EQ(two.keys[kActionPause], 'w');
    EXPECT_EQ(two.keys[kActionUp], kNoKey);
    EXPECT_EQ(two.keys[kActionWorld], 'w') << "the splash screen's W meets no play key";
    two = sSettings();
    ASSERT_EQ(ParseSettings("glowchain settings 1\nbind pause K\nbind clear K\n", two), PlayerFileRead::kOk);
    EXPECT_EQ(two.keys[kActionClear], 'k');
    EXPECT_EQ(two.keys[kActionPause], kNoKey);
    // Pause needs its "none" line: without it the next read would give Pause its default P again.
    EXPECT_EQ(FormatSettings(two), "glowchain settings 1\nvolume 10\nmuted no\nbind clear K\nbind pause none\n");
    two = sSettings();
    ASSERT_EQ(ParseSettings("glowchain settings 1\nbind mute W\n", two), PlayerFileRead::kOk);
    EXPECT_EQ(two.keys[kActionMute], 'w');
    EXPECT_EQ(two.keys[kActionUp], kNoKey) << "a key that works everywhere meets every other";
    EXPECT_EQ(two.keys[kActionWorld], kNoKey);
}

TEST(Bindings, ComfortLinesReadWriteAndRefuseBadValues) {
    sSettings s;
    ASSERT_EQ(ParseSettings("glowchain settings 1\nmotion reduced\nflashes reduced\nshape keep\nmusic 0\n"
                            "effects 7\ndemo-wait 5\n",
                            s),
              PlayerFileRead::kOk);
    EXPECT_TRUE(s.motionReduced);
    EXPECT_TRUE(s.flashesReduced);
    EXPECT_TRUE(s.shapeKeep);
    EXPECT_EQ(s.music, 0);
    EXPECT_EQ(s.effects, 7);
    EXPECT_EQ(s.demoWait, 5);
    EXPECT_FLOAT_EQ(MusicVolume(s), 0.0f);
    // Effects 7 on a scale of ten gives 0.7, here with the volume at its default of 10 and not
    // muted.
    EXPECT_FLOAT_EQ(EffectsVolume(s), 0.7f);
    // The order written is fixed, whatever order was read: demo-wait came last above and goes out
    // before music.
    EXPECT_EQ(FormatSettings(s), "glowchain settings 1\nvolume 10\nmuted no\ndemo-wait 5\nmusic 0\neffects 7\n"
                                 "motion reduced\nflashes reduced\nshape keep\n");
    // One bad value damages the whole read, unlike an unknown bind name. Numbers must be plain
    // decimals: 5 is accepted above, but 05 and 1e3 are not.
    for (const char* bad : {"music 11", "effects -1", "motion calm", "flashes", "shape square", "demo-wait 0",
                            "demo-wait 3601", "demo-wait 05", "demo-wait 1e3"}) {
        sSettings keep;
        EXPECT_EQ(ParseSettings(std::string("glowchain settings 1\n") + bad + "\n", keep), PlayerFileRead::kDamaged)
            << bad;
    }
}

TEST(Bindings, ABoundKeyIsRefusedInWords) {
    gSettings = sSettings();
    std::string why;
    // Asking for a taken key is refused and changes nothing, whereas a bind line in the file takes
    // the key from the default that holds it.
    EXPECT_FALSE(BindActionKey(kActionPause, 'w', why));
    EXPECT_EQ(why, "W is taken by Fly up");
    EXPECT_FALSE(BindActionKey(kActionMute, '-', why));
    EXPECT_EQ(why, "- is taken by Volume down");
    EXPECT_FALSE(BindActionKey(kActionUp, 27, why));
    EXPECT_EQ(why, "Escape always quits or goes back");
    EXPECT_EQ(gSettings.keys, DefaultKeyBindings());
    EXPECT_TRUE(DefaultKeysBound());
    EXPECT_TRUE(BindActionKey(kActionUp, 273, why)) << why;
    EXPECT_EQ(ActionKeyName(kActionUp), "Up");
    // Up moved to 273 just above, which left W free to be taken back.
    EXPECT_TRUE(BindActionKey(kActionUp, 'w', why)) << "its own key again";
    EXPECT_TRUE(BindActionKey(kActionSettings, 'r', why)) << "R clears only in play";
    // An action without a key has an empty name here, not the "none" that a bind line shows.
    EXPECT_EQ(ActionKeyName(kActionChain), "");
    gSettings = sSettings();
}

// The world and the replay see actions: Up bound to up is the same frame as W was.
TEST(Bindings, ReplaysKeepActionsNotKeys) {
    gSettings = sSettings();
    std::string why;
    ASSERT_TRUE(BindActionKey(kActionUp, 273, why));
    ASSERT_TRUE(BindActionKey(kActionChain, 32, why));
    std::vector<std::uint8_t> keys(kKeyCount, 0);
    keys['w'] = 1;
    TakeInputSnapshot(keys.data(), kKeyCount, 0, 0, 0);
    EXPECT_FALSE(IsActionDown(kActionUp)) << "W no longer flies up";
    keys['w'] = 0;
    keys[273] = 1;
    keys[32] = 1;
    // Code 273 was up in the snapshot before, so this one makes Up both down and newly pressed.
    TakeInputSnapshot(keys.data(), kKeyCount, 0, 0, 0);
    // An empty pad state leaves the chain's key as the only thing that can hold the chain.
    TakePadSnapshot(sPadState{}, false);
    EXPECT_TRUE(IsActionDown(kActionUp));
    EXPECT_TRUE(IsActionPressed(kActionUp));
    EXPECT_TRUE(IsChainHeld()) << "the chain's key holds the chain";
    sReplayFrame frame;
    CaptureFrameInput(frame);
    // The frame holds the action in fixed bits: key 273 is stored as kReplayKeyW, and the chain as
    // padChain although no pad was used.
    EXPECT_EQ(frame.keys, kReplayKeyW);
    EXPECT_TRUE(frame.padChain);

    // Played back with the defaults, the frame flies up as it did.
    gSettings = sSettings();
    // All keys are released before playback, so the actions found down below can only come from
    // the frame.
    keys.assign(kKeyCount, 0);
    TakeInputSnapshot(keys.data(), kKeyCount, 0, 0, 0);
    ApplyFrameInput(frame);
    EXPECT_TRUE(IsActionDown(kActionUp));
    EXPECT_TRUE(IsActionPressed(kActionUp));
    EXPECT_TRUE(IsChainHeld());
    // Playback drives the action and leaves the key itself up.
    EXPECT_FALSE(IsKeyDown('w'));
}

}  // namespace
