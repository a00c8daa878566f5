// The game folder made by the build: every image and sound the game asks for is
// there and loads, and the authored level files read completely in the game's
// entry order.
#include <gtest/gtest.h>

#include <IL/il.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/window_mode.h"
#include "game/labels.h"
#include "render/image_names.h"
#include "tests/support/sound_analysis.h"

namespace {

namespace fs = std::filesystem;

const std::string kGameDir = GLOWCHAIN_GAME_DIR;
const std::string kDataDir = kGameDir + "/data";

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every file below data/, by lower-case path relative to it: the game looks
// images up without regard to letter case.
const std::map<std::string, std::string>& DataFiles() {
    static std::map<std::string, std::string> files;
    if (files.empty() && fs::is_directory(kDataDir)) {
        for (const auto& e : fs::recursive_directory_iterator(kDataDir)) {
            if (!e.is_regular_file()) continue;
            files[Lower(fs::relative(e.path(), kDataDir).generic_string())] = e.path().string();
        }
    }
    return files;
}

// ---- Level files, read the way the game reads them ------------------------------

struct LevelList {
    int count = -1;
    std::vector<std::string> folders;
    std::vector<int> goals;
};

LevelList ReadLevelList() {
    LevelList list;
    std::ifstream in(kGameDir + "/whois.vimt");
    ReadEntry(in, list.count);
    for (int i = 0; i < list.count && i < 100; ++i) {
        std::string folder;
        int goal = 0;
        ReadEntry(in, folder);
        ReadEntry(in, goal);
        list.folders.push_back(folder);
        list.goals.push_back(goal);
    }
    return list;
}

// Value kinds: number, text (a texture name), or the pair of numbers of the digit size.
enum Kind { kNumber, kText, kPair };
struct Field {
    Kind kind;
    const char* name;
};

// The entries of each definition file in reading order: the base part, then the record's own.
const std::vector<Field> kBase = {{kNumber, "size"}, {kNumber, "radius"}, {kText, "texture"}};
const std::map<std::string, std::vector<Field>> kOwnFields = {
    {"playa.vimt",
     {{kNumber, "maxSpeed"}, {kNumber, "deceleration"}, {kNumber, "acceleration"},
      {kNumber, "launchDelayStep"}}},
    {"playaim.vimt", {}},
    {"enemy.vimt",
     {{kText, "markerTexture"}, {kNumber, "speed"}, {kNumber, "fireIntervalMin"},
      {kNumber, "fireIntervalRange"}, {kNumber, "burstMin"}, {kNumber, "burstRange"},
      {kText, "colorTexture2"}, {kText, "colorTexture1"}, {kText, "colorTexture3"},
      {kPair, "digitSize"}}},
    {"enProj.vimt",
     {{kNumber, "speed"}, {kText, "colorTexture2"}, {kText, "colorTexture1"}, {kText, "colorTexture3"}}},
    {"spawn.vimt",
     {{kText, "colorTexture2"}, {kText, "colorTexture1"}, {kText, "colorTexture3"},
      {kNumber, "waveIntervalMin"}, {kNumber, "waveIntervalRange"}, {kNumber, "waveSizeMin"},
      {kNumber, "waveSizeRange"}, {kNumber, "orbitSpeed"}, {kNumber, "orbitRadius"}}},
    {"atDot.vimt", {{kNumber, "growDelayStep"}, {kNumber, "growStep"}}},
    {"playaProj.vimt", {{kNumber, "startSpeed"}, {kNumber, "maxSpeed"}, {kNumber, "acceleration"}}},
};

struct Definition {
    bool complete = false;  // every entry was read
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
};

Definition ReadDefinition(const std::string& path, const std::string& file) {
    Definition def;
    std::ifstream in(path);
    if (!in) return def;
    std::vector<Field> fields = kBase;
    const std::vector<Field>& own = kOwnFields.at(file);
    fields.insert(fields.end(), own.begin(), own.end());
    for (const Field& f : fields) {
        SkipLabel(in);
        if (f.kind == kText) {
            std::string text;
            ReadText(in, text);
            def.texts[f.name] = text;
        } else {
            double x = NAN, y = NAN;
            ReadNumber(in, x);
            def.numbers[f.name] = x;
            if (f.kind == kPair) {
                ReadNumber(in, y);
                def.numbers[std::string(f.name) + ".y"] = y;
            }
        }
        if (!in) return def;
    }
    def.complete = true;
    return def;
}

const char* const kDefinitionFiles[] = {"playa.vimt", "playaim.vimt", "enemy.vimt", "enProj.vimt",
                                        "spawn.vimt", "atDot.vimt", "playaProj.vimt"};

// Every definition of every level, by level index and file name.
std::vector<std::map<std::string, Definition>> ReadAllLevels(const LevelList& list) {
    std::vector<std::map<std::string, Definition>> levels;
    for (const std::string& folder : list.folders) {
        std::map<std::string, Definition> defs;
        for (const char* file : kDefinitionFiles) defs[file] = ReadDefinition(kGameDir + "/" + folder + file, file);
        levels.push_back(defs);
    }
    return levels;
}

// ---- What the game asks for by fixed name ----------------------------------------

std::vector<std::string> SoundNames() {
    std::vector<std::string> names = {"data/part1.ogg", "data/part2.ogg", "data/part3.ogg",
                                      "data/G5 power up2.ogg", "data/G5 rakett.ogg"};
    for (int i = 1; i <= 13; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/scale/%02d.ogg", i);
        names.push_back(name);
    }
    return names;
}

// Texture names used by the level files: those drawn on quads of game objects.
std::set<std::string> SpriteNames() {
    std::set<std::string> names;
    for (const auto& level : ReadAllLevels(ReadLevelList()))
        for (const auto& [file, def] : level)
            for (const auto& [field, text] : def.texts) names.insert(text);
    return names;
}

// ---- Decoding ------------------------------------------------------------------------

struct Image {
    bool loaded = false;
    int width = 0, height = 0, bytesPerPixel = 0, format = 0, type = 0;
    float borderAlpha = 0, maxAlpha = 0;  // 0..1
};

// Loads the image with the same library the game uses.
Image LoadImage(const std::string& path) {
    static bool ready = false;
    if (!ready) {
        ilInit();
        ready = true;
    }
    Image img;
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    if (ilLoadImage(path.c_str())) {
        img.loaded = true;
        img.width = ilGetInteger(IL_IMAGE_WIDTH);
        img.height = ilGetInteger(IL_IMAGE_HEIGHT);
        img.bytesPerPixel = ilGetInteger(IL_IMAGE_BPP);
        img.format = ilGetInteger(IL_IMAGE_FORMAT);
        img.type = ilGetInteger(IL_IMAGE_TYPE);
        if (img.format == IL_RGBA && img.type == IL_UNSIGNED_BYTE) {
            const ILubyte* px = ilGetData();
            for (int y = 0; y < img.height; ++y) {
                for (int x = 0; x < img.width; ++x) {
                    float a = px[(size_t(y) * img.width + x) * 4 + 3] / 255.0f;
                    img.maxAlpha = std::max(img.maxAlpha, a);
                    if (x == 0 || y == 0 || x == img.width - 1 || y == img.height - 1)
                        img.borderAlpha = std::max(img.borderAlpha, a);
                }
            }
        }
    }
    ilDeleteImages(1, &id);
    return img;
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

TEST(Content, ResolutionFileOpensAWindowedPlayfield) {
    sResolution res;
    res.fullscreen = true;  // so that a missing file cannot pass
    res.width = res.height = 1;
    ReadResolutionFile(kGameDir + "/resolution.vimt", res);
    EXPECT_FALSE(res.fullscreen);
    EXPECT_EQ(res.width, 1024);
    EXPECT_EQ(res.height, 768);
}

TEST(Content, FiveLevelsReadCompletelyAndGetHarder) {
    LevelList list = ReadLevelList();
    ASSERT_EQ(list.count, 5);
    ASSERT_EQ(list.folders.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(list.folders[i]);
        ASSERT_FALSE(list.folders[i].empty());
        EXPECT_EQ(list.folders[i].back(), '/');  // the prefix is put before file names unchanged
        EXPECT_TRUE(fs::is_directory(kGameDir + "/" + list.folders[i]));
        EXPECT_GT(list.goals[i], 0);
        if (i > 0) {
            EXPECT_GT(list.goals[i], list.goals[i - 1]);
        }
    }

    auto levels = ReadAllLevels(list);
    for (size_t i = 0; i < levels.size(); ++i) {
        for (const auto& [file, def] : levels[i]) {
            SCOPED_TRACE(list.folders[i] + file);
            EXPECT_TRUE(def.complete);
            for (const auto& [field, text] : def.texts) {
                // A texture value runs to the next colon: no blanks or line breaks in it.
                EXPECT_FALSE(text.empty()) << field;
                EXPECT_EQ(text.find_first_of(" \t\r\n"), std::string::npos) << field << " '" << text << "'";
            }
            for (const auto& [field, value] : def.numbers) EXPECT_GT(value, 0) << field;
        }
    }

    // Each level is at least as fast and as dense as the one before, and more so in some way.
    struct Measure {
        const char* file;
        const char* field;
        int direction;  // +1 grows with difficulty, -1 shrinks
    };
    const Measure measures[] = {
        {"enemy.vimt", "speed", +1},          {"enemy.vimt", "fireIntervalMin", -1},
        {"enemy.vimt", "burstMin", +1},       {"enProj.vimt", "speed", +1},
        {"spawn.vimt", "waveIntervalMin", -1}, {"spawn.vimt", "waveSizeMin", +1},
    };
    for (size_t i = 1; i < levels.size(); ++i) {
        bool harder = false;
        for (const Measure& m : measures) {
            double before = levels[i - 1][m.file].numbers[m.field], now = levels[i][m.file].numbers[m.field];
            EXPECT_GE((now - before) * m.direction, 0) << list.folders[i] << m.file << " " << m.field;
            harder = harder || (now - before) * m.direction > 0;
        }
        EXPECT_TRUE(harder) << list.folders[i];
    }
}

TEST(Content, EveryImageTheGameAsksForIsThereAsRgbaWithPowerOfTwoSides) {
    std::set<std::string> sprites = SpriteNames();
    ASSERT_FALSE(sprites.empty());
    std::vector<std::string> names = FixedImageNames();  // the game's own list
    names.insert(names.end(), sprites.begin(), sprites.end());

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto found = DataFiles().find(Lower(name));
        ASSERT_NE(found, DataFiles().end()) << "no image for " << name;
        Image img = LoadImage(found->second);
        ASSERT_TRUE(img.loaded);
        EXPECT_TRUE(PowerOfTwo(img.width)) << img.width;  // the cache builds mip chains for all
        EXPECT_TRUE(PowerOfTwo(img.height)) << img.height;
        EXPECT_EQ(img.bytesPerPixel, 4);
        EXPECT_EQ(img.format, IL_RGBA);
        EXPECT_EQ(img.type, IL_UNSIGNED_BYTE);
        EXPECT_GT(img.maxAlpha, 0.5f);  // something to see
    }
    // Sprites are drawn additively on square quads: their glow must die out
    // before the edge, or the quad's outline would show.
    sprites.insert("AimCircle.png");
    for (const std::string& name : sprites) {
        auto found = DataFiles().find(Lower(name));
        if (found == DataFiles().end()) continue;  // reported above
        EXPECT_LT(LoadImage(found->second).borderAlpha, 0.02f) << name;
    }
}

TEST(Content, EverySoundDecodesAndTheMusicLayersLineUp) {
    std::map<std::string, Sound> sounds;
    for (const std::string& name : SoundNames()) {
        SCOPED_TRACE(name);
        std::string path = kGameDir + "/" + name;
        ASSERT_TRUE(fs::is_regular_file(path)) << "missing " << path;
        Sound s = DecodeOgg(path);
        ASSERT_TRUE(s.decoded);
        EXPECT_EQ(s.rate, 44100);
        EXPECT_EQ(long(s.mono.size()), s.declaredFrames);
        EXPECT_GT(s.peak, 0.1f);   // audible
        EXPECT_LE(s.peak, 1.0f);   // and not clipped
        sounds[name] = std::move(s);
    }
    // The three layers play together and are cross-faded: one length, to the sample.
    size_t length = sounds["data/part1.ogg"].mono.size();
    EXPECT_GE(length, size_t(45 * 44100));
    EXPECT_EQ(sounds["data/part2.ogg"].mono.size(), length);
    EXPECT_EQ(sounds["data/part3.ogg"].mono.size(), length);
    // Effects are short: the game plays them 50 to 200 ms apart.
    EXPECT_LT(sounds["data/G5 rakett.ogg"].mono.size(), size_t(44100));
    EXPECT_LT(sounds["data/G5 power up2.ogg"].mono.size(), size_t(44100));
}

// Levels in dBFS. The music leaves room above it, and its three layers are
// equally loud so the cross-fade never jumps; every note and effect peaks
// below -3 dBFS alone and its strike stands clearly above the music.
TEST(Content, TheMixHasHeadroomAndEvenLoudness) {
    double quietest = 0, loudest = -200;
    for (const char* name : {"data/part1.ogg", "data/part2.ogg", "data/part3.ogg"}) {
        SCOPED_TRACE(name);
        Sound s = DecodeOgg(kGameDir + "/" + name);
        ASSERT_TRUE(s.decoded);
        Levels levels = s.Measure();
        EXPECT_NEAR(levels.rms, -20.0, 1.0);
        EXPECT_LT(levels.peak, -9.0);
        quietest = std::min(quietest, levels.rms);
        loudest = std::max(loudest, levels.rms);
    }
    EXPECT_LE(loudest - quietest, 1.0);
    for (const std::string& name : SoundNames()) {
        if (name.rfind("data/part", 0) == 0) continue;
        SCOPED_TRACE(name);
        Sound s = DecodeOgg(kGameDir + "/" + name);
        ASSERT_TRUE(s.decoded);
        Levels levels = s.Measure();
        EXPECT_LT(levels.peak, -3.0);
        EXPECT_GT(levels.loudest, loudest + 4.0);
    }
}

TEST(Content, TheThirteenNotesRiseStepByStep) {
    double previous = 0;
    for (int i = 1; i <= 13; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/scale/%02d.ogg", i);
        SCOPED_TRACE(name);
        Sound s = DecodeOgg(kGameDir + "/" + name);
        ASSERT_TRUE(s.decoded);
        double hz = Fundamental(s.mono, s.rate);
        ASSERT_GT(hz, 0) << "no clear pitch";
        if (i > 1) {
            // A step of a scale: at least a semitone up, at most a minor third.
            EXPECT_GT(hz / previous, 1.04) << hz << " after " << previous;
            EXPECT_LT(hz / previous, 1.22) << hz << " after " << previous;
        }
        previous = hz;
    }
}
