// The game's version, as --version prints it and every replay carries
// (app/launch.cpp defines it from the build).
#pragma once

const char* GameVersion();
