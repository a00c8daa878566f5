// What the command line may ask for, and where the game finds its files when it
// is started from a folder that does not hold them (an installed game run from
// a menu or a shell).
#pragma once

#include <iosfwd>
#include <string>

// "--help", "--version" and "--scores" print their text to out, set the exit status and
// return true; the first of them wins. Every other argument is ignored.
bool AnswerCommandLine(int argc, const char* const* argv, std::ostream& out, int& status);

// "--replay FILE", "--check" and "--digests": 0 when no replay is asked for, 1
// when one is (file, check and digests set), 2 when --replay has no file.
int ReadReplayArguments(int argc, const char* const* argv, std::string& file, bool& check, bool& digests);

// The folder to change into before start-up, or "" to stay where we are. The
// working folder wins whenever it holds the level list; otherwise the data folder
// installed beside the executable, if it holds one.
std::string ChooseGameFolder(const std::string& workingDir, const std::string& executable);

// The game's version, as --version prints it.
const char* GameVersion();

// ChooseGameFolder for this process (its working folder and /proc/self/exe),
// and the change of folder. Prints nothing: the start-up lines come first.
void EnterGameFolder();
