// The window's resolution file and the video flags made from it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>

#include "core/display.h"
#include "core/window_mode.h"
#include "tests/support/bad_files.h"
#include "tests/support/files.h"

// Feeds ReadResolutionFile a table of small files and compares the fullscreen flag, width and
// height it fills in, then checks BuildVideoFlags by itself. Each case starts from a fresh
// sResolution, so a value the reader never reached shows up as its default: windowed, 1024 by 768.
// The cases describe a reader that takes the values in order and keeps what it had when one cannot
// be read.
struct ResolutionCase {
    const char* name;
    const char* text;  // nullptr: no file
    bool fullscreen;
    int width;
    int height;
};

// The row without the closing colon shows that labels are not matched: the flag's value runs on to
// the colon after width, so 480 lands in width and height keeps 768.
TEST(Resolution, ReadsTheFileAsWritten) {
    const ResolutionCase cases[] = {
        {"no file", nullptr, false, 1024, 768},
        {"windowed", "fullscreen:false:\nwidth:640\nheight:480\n", false, 640, 480},
        {"TRUE", "fullscreen:TRUE:\nwidth:800\nheight:600\n", true, 800, 600},
        {"true", "fullscreen:true:\nwidth:800\nheight:600", true, 800, 600},
        {"leading blank", "fullscreen: true:\nwidth:800\nheight:600\n", false, 800, 600},
        {"one capital", "fullscreen:True:\nwidth:800\nheight:600\n", false, 800, 600},
        {"no closing colon", "fullscreen:true\nwidth:640\nheight:480\n", false, 480, 768},
        {"bad width stops the rest", "fullscreen:false:\nwidth:abc\nheight:480\n", false, 1024, 768},
        {"number on the next line", "fullscreen:false:\nwidth:\n  900\nheight:\n700", false, 900, 700},
        {"empty file", "", false, 1024, 768},
    };
    for (const ResolutionCase& c : cases) {
        sResolution res;
        if (c.text != nullptr) {
            std::string path = TempDir() + "/resolution.vimt";
            WriteFile(path, c.text);
            ReadResolutionFile(path, res);
        } else {
            ReadResolutionFile(TempDir() + "/resolution.vimt", res);
        }
        EXPECT_EQ(res.fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(res.width, c.width) << c.name;
        EXPECT_EQ(res.height, c.height) << c.name;
    }
}

TEST(Resolution, OtherKindsOfFileReadAsMissing) {
    for (const BadFileKind& kind : BadFileKinds()) {
        if (kind.unreadableOnlyToOthers && RunningAsRoot()) continue;  // root reads it anyway
        const std::string path = TempDir() + "/resolution.vimt";
        // Every value here differs from its default, so a reader that still got at these bytes
        // would fail all three checks.
        WriteFile(path, "fullscreen:true:\nwidth:640\nheight:480\n");
        kind.make(path);
        sResolution res;
        ReadResolutionFile(path, res);
        EXPECT_FALSE(res.fullscreen) << kind.name;
        EXPECT_EQ(res.width, 1024) << kind.name;
        EXPECT_EQ(res.height, 768) << kind.name;
    }
}

TEST(Resolution, VideoFlags) {
    unsigned base = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWPALETTE | SDL_RESIZABLE;
    EXPECT_EQ(BuildVideoFlags(false, false, false), base);
    EXPECT_EQ(BuildVideoFlags(true, false, false), base | SDL_FULLSCREEN);
    EXPECT_EQ(BuildVideoFlags(false, true, true), base | SDL_HWACCEL);
}
