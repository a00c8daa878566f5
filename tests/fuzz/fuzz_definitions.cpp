// Feeds arbitrary bytes to the definition readers: the same bytes serve as the
// level list and as every definition file; then the world is set up and one
// object of each kind is reloaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/world.h"
#include "tests/support/files.h"

static const char* const kFiles[] = {
    "whois.vimt", "playa.vimt", "playaim.vimt", "enemy.vimt",
    "enProj.vimt", "spawn.vimt", "atDot.vimt", "playaProj.vimt",
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterDir(TempDir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : kFiles) WriteFile(name, text);

    gLevelFolder.clear();
    sGameWorld world;
    world.Setup("whois.vimt");

    // The level list rarely names a real folder: read one object of each kind
    // again from the working one, so every reader sees these bytes.
    gLevelFolder.clear();
    world.player.Reload();
    world.aim.Reload();
    world.enemies[0].Reload();
    world.projectiles[0].Reload();
    world.spawns[0].Reload();
    world.dangerDots[0].Reload();
    world.attachedDots[0].Reload();
    return 0;
}
