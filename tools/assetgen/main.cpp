// Writes every image and sound of the game into the data folder given on the
// command line, and the desktop icons into the icon folder when one is given.
// Run by the build; the output depends on nothing but this code.
#include <cstdio>
#include <string>
#include <thread>

#include "tools/assetgen/assetgen.h"

int main(int argc, char** argv) {
    // The advances of the letters drawn, as the game's table keeps them.
    if (argc == 3 && std::string(argv[1]) == "--letter-advances") return WriteLetterAdvances(argv[2]);
    if (argc != 2 && argc != 3) {
        std::printf("usage: assetgen DATA_FOLDER [ICON_FOLDER]\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    const std::string iconDir = argc == 3 ? argv[2] : "";
    if (!MakeDirs(dataDir)) {
        std::printf("assetgen: cannot create %s\n", dataDir.c_str());
        return 1;
    }
    // Pictures and sounds share nothing, so they are made side by side.
    int imageFailures = 0;
    std::thread images([&] { imageFailures = GenerateImages(dataDir) + GenerateIcons(dataDir, iconDir); });
    int soundFailures = GenerateSounds(dataDir);
    images.join();
    return imageFailures + soundFailures == 0 ? 0 : 1;
}
