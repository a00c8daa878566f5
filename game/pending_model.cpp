// TEMPORARY: placeholders until the data model lands. Delete this file then.
#include <istream>

#include "game/world.h"

// Empty bodies for the objects' load steps and the world's set-up and reload: each call returns at
// once, reads nothing from its stream or path and leaves the object as it was.
void sGameObj::ReadExtra(std::istream&) {}
void sPlayer::ReadExtra(std::istream&) {}
void sEnemy::ReadExtra(std::istream&) {}
void sDangerDot::ReadExtra(std::istream&) {}
void sDangerSpawn::ReadExtra(std::istream&) {}
void sAttachedDot::ReadExtra(std::istream&) {}
void sPlayerProjectiles::ReadExtra(std::istream&) {}
void sGameObj::Load(const std::string&) {}
void sGameObj::Reload() {}
sGameWorld gWorld;
std::string gLevelFolder;
void InitGame() {}
void sGameWorld::Setup(const std::string&) {}
void sGameWorld::ReloadAll() {}
