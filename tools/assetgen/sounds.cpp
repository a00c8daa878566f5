// Every sound file of the game, by name: three music layers in one key and
// tempo that loop without a seam, thirteen notes of a scale, and two effects.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/synth.h"

using namespace synth;

int GenerateSounds(const std::string& dataDir) {
    int failures = 0;
    int serial = 0x61c0;
    auto save = [&](const std::vector<float>& samples, const std::string& name, float quality) {
        std::string path = dataDir + "/" + name;
        if (!WriteOgg(samples, path, quality, serial++)) {
            std::printf("assetgen: cannot write %s\n", path.c_str());
            ++failures;
        }
    };
    if (!MakeDirs(dataDir + "/scale")) {
        std::printf("assetgen: cannot create %s/scale\n", dataDir.c_str());
        return 1;
    }
    save(RenderLayer(kCalm), "part1.ogg", 0.35f);
    save(RenderLayer(kDriving), "part2.ogg", 0.35f);
    save(RenderLayer(kIntense), "part3.ogg", 0.35f);
    for (int i = 0; i < 13; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "scale/%02d.ogg", i + 1);
        save(ScaleNote(i), name, 0.5f);
    }
    save(Rocket(), "G5 rakett.ogg", 0.5f);
    save(PowerUp(), "G5 power up2.ogg", 0.5f);
    return failures;
}
