/*
 * Reads the program's arguments, answers the ones that only print something, and finds the folder
 * the game's files are read from. ReadCommandLine just fills an sCommandLine: a bad --board or
 * --name value becomes text in its error field. AnswerCommandLine then prints the help, version or
 * scores and tells its caller whether it did. Separately, EnterGameFolder chooses between the
 * working folder and the installed data and changes the process's current folder, so a relative
 * path can mean different places before and after it.
 */
#include "app/launch.h"
#include "core/version.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "base/constants.h"
#include "io/whole_number.h"
#include "net/world_rows.h"
#include "saves/board_identity.h"
#include "saves/outbox.h"
#include "saves/player_files.h"
#include "saves/scores.h"

namespace fs = std::filesystem;

// Both come from the build: the version of the project (every build the same,
// so that their replays play on each other), and the data folder as seen from
// the folder of the installed binary (relative, so the install can move).
#ifndef GLOWCHAIN_VERSION
#error "GLOWCHAIN_VERSION comes from the project's version"
#endif
#ifndef GLOWCHAIN_DATA_FROM_BIN
// Used when the build names no path of its own. It is joined to the folder of the executable, not
// to the working folder.
#define GLOWCHAIN_DATA_FROM_BIN "../share/glowchain"
#endif

namespace {

// The level list's presence is what marks a folder as holding the game's files. The error_code
// form makes a missing or unreadable folder answer false instead of throwing.
bool HoldsLevelList(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / kLevelListFile, ec);
}

// The link is a Linux one; where it cannot be read the result is empty, which ChooseGameFolder
// takes as having no installed folder to try.
std::string ExecutablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// The name rule, the level list's name and the data path are streamed in from their constants, so
// the text follows them. The rest is fixed wording, to be edited by hand along with the options in
// ReadCommandLine.
void PrintUsage(std::ostream& out) {
    out << "Usage: glowchain [--board URL|off] [--name NAME] [--race FILE]\n"
           "       glowchain [--help | --version | --scores | --replay FILE [--check [--digests]]]\n"
           "       glowchain FILE   (watch a replay file)\n"
           "\n"
           "Glowchain, a 2D arcade shooter: chain enemies of any colour with the mouse\n"
           "and let go to strike them all; runs of one colour score more.\n"
           "\n"
           "  W A S D       fly the ship\n"
           "  mouse         aim; hold a button and sweep over enemies to chain them,\n"
           "                release to launch\n"
           "  gamepad       left stick or d-pad flies, right stick aims, hold the right\n"
           "                trigger or shoulder to chain, A starts, Start pauses\n"
           "  P             pause and resume\n"
           "  F11, Alt+Enter  window or fullscreen\n"
           "  R             clear the arena: the level's files are read again, the ship\n"
           "                goes back to its start, every enemy, danger dot, missile and\n"
           "                shield dot goes; score and level stay (not while D is held)\n"
           "  - and =       volume down and up, in ten steps\n"
           "  M             mute and unmute\n"
           "  Escape        quit\n"
           "\n"
           "  --replay FILE   watch a recorded game (P or Space pauses, Escape ends it;\n"
           "                  Left and Right seek 10 s, Up and Down change the speed,\n"
           "                  . steps a frame while paused, Home starts again); every\n"
           "                  game is saved as replays/last in the player's data folder\n"
           "  --check         with --replay: play it as fast as possible, unseen; exit\n"
           "                  status 0 when it plays the same, 1 when not, 2 when the\n"
           "                  file cannot be played by this game; needs no display\n"
           "  --digests       with --check: print \"digest F HHHHHHHHHHHHHHHH\" for every\n"
           "                  recorded digest of the world (frame F, 16 hex digits)\n"
           "  --course FILE   with --check: write the game's course to FILE, a line\n"
           "                  \"MS X Y TOTAL LEVEL\" after every frame (X, Y in hundredths)\n"
           "  --result FILE   with --check: write the verdict to FILE as key=value lines:\n"
           "                  verdict (listed, diverged, damaged, other-version,\n"
           "                  other-levels), the result's level, cleared, total and\n"
           "                  rank, the world's digest after the first 30 s of play\n"
           "                  (opening), the frame it diverged at, the refusal's detail,\n"
           "                  and what the world did in each second of play (play)\n"
           "  --board URL     send every finished game to the world board at URL, from\n"
           "                  now on (kept in the settings); --board off stops it\n"
           "  --name NAME     the name games are listed under on the board (below); kept\n"
           "                  as well\n"
           "  --daily         play the day's run of the board: one start for every player\n"
           "                  each UTC day; the first of the day ranked, later ones practice\n"
           "  --scores        print the table of the ten best results and exit\n"
           "  --help          print this text and exit\n"
           "  --version       print the version and the licence and exit\n"
           "\n"
           "Every game's result is kept in $XDG_DATA_HOME/glowchain/scores.txt\n"
           "(~/.local/share/glowchain/), the volume in $XDG_CONFIG_HOME/glowchain/settings.txt\n"
           "(~/.config/glowchain/), with the board and the name. Games for the board wait\n"
           "in $XDG_DATA_HOME/glowchain/outbox/ until it takes them. On a board, "
        << kNameRuleWords << ".\n"
           "\n"
           "The game reads "
        << kLevelListFile
        << ", resolution.vimt, the level folders and data/ from\n"
           "the working folder when it holds "
        << kLevelListFile
        << ", otherwise from the data folder\n"
           "installed with it ("
        << GLOWCHAIN_DATA_FROM_BIN
        << " beside the program).\n"
           "Any other argument is ignored. See glowchain(6).\n";
}

}  // namespace

const char* GameVersion() { return GLOWCHAIN_VERSION; }

// Works in two passes: the first looks for a request to print something, the second reads the
// options with their values. The result is reset at the start, so nothing from an earlier call
// remains. When a named option is repeated, the later valid value replaces the earlier one.
void ReadCommandLine(int argc, const char* const* argv, sCommandLine& line) {
    line = sCommandLine{};
    using eAnswer = sCommandLine::eAnswer;
    // Arguments are compared one by one, even those standing as another option's value, and the
    // first match ends the search: --scores --help prints the scores.
    for (int i = 1; i < argc && line.answer == eAnswer::kNone; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) line.answer = eAnswer::kHelp;
        if (std::strcmp(argv[i], "--version") == 0) line.answer = eAnswer::kVersion;
        if (std::strcmp(argv[i], "--scores") == 0) line.answer = eAnswer::kScores;
    }
    // Keeps the first complaint. Parsing goes on after it, so later options are still stored in
    // line.
    auto refuse = [&](const std::string& why) {
        if (line.error.empty()) line.error = why;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--check") {
            line.check = true;
        } else if (option == "--digests") {
            line.digests = true;
        } else if (option == "--daily") {
            line.daily = true;
        } else if (option == "--replay") {
            if (!hasValue) {
                refuse("--replay needs a file: glowchain --replay FILE [--check [--digests]]");
                continue;
            }
            line.replayGiven = true;
            // The next argument is the value even if it starts with a dash: --replay --check takes
            // --check as the file name.
            line.replay = argv[++i];
        } else if (option == "--result" || option == "--course" || option == "--race") {
            if (!hasValue) {
                refuse(option + " needs a file");
                continue;
            }
            (option == "--result" ? line.result : option == "--course" ? line.course : line.race) = argv[++i];
        } else if (option == "--board" || option == "--name") {
            if (!hasValue) {
                refuse(option + " needs a value: glowchain --board URL|off --name NAME");
                continue;
            }
            const std::string value = argv[++i];
            if (option == "--board") {
                if (value != "off" && !ValidBoardUrl(value)) {
                    refuse("--board takes an http:// or https:// address (or off), not \"" + value + "\"");
                    continue;
                }
                line.board.boardGiven = true;
                // Switching off is stored as an empty address with boardGiven set, which
                // StartBoard can tell from no --board at all.
                line.board.board = value == "off" ? std::string() : value;
            } else {
                if (!ValidBoardName(value)) {
                    refuse(std::string("--name: ") + NameProblemWords(CheckName(value)) + " (" + kNameRuleWords +
                           "), not \"" + value + "\"");
                    continue;
                }
                line.board.nameGiven = true;
                line.board.name = value;
            }
        } else if (option == "--world-run") {
            // Three values must follow; with fewer, reading stops here and no error is set.
            if (i + 3 >= argc) break;
            const std::string id = argv[i + 1], name = argv[i + 2];
            long long rank = 0;
            // Moves past all three before they are checked, so a rejected id or name is not read
            // again as a replay file by the last branch.
            i += 3;
            // Bad values drop the option without an error, unlike --board and --name. The upper
            // limit of 1000000000 also lets the rank fit a 32-bit int.
            if (!IsWorldRunId(id) || !ValidBoardName(name) || !ParseWholeNumber(argv[i], 0, 1000000000, rank))
                continue;
            line.worldRun = true;
            line.worldRunId = id;
            line.worldRunName = name;
            line.worldRunRank = static_cast<int>(rank);
        } else if (!line.replayGiven && !option.empty() && option[0] != '-') {
            // glowchain FILE, as a file manager opens a replay: watched.
            line.replayGiven = true;
            // Only the first bare argument counts, and none after a --replay with its file; a
            // later --replay still replaces it.
            line.replay = option;
        }
    }
}

// True means the request was dealt with and status holds the exit code; with false, neither out
// nor status has been touched.
bool AnswerCommandLine(const sCommandLine& line, std::ostream& out, int& status) {
    switch (line.answer) {
    case sCommandLine::eAnswer::kNone:
        return false;
    case sCommandLine::eAnswer::kHelp:
        PrintUsage(out);
        status = 0;
        return true;
    case sCommandLine::eAnswer::kScores: {
        std::string folder;
        if (PlayerFolderPath(PlayerFolder::kData, folder)) {
            PrintScoreTable(folder, out);
            status = 0;
        } else {
            out << "No home folder (set HOME or XDG_DATA_HOME): there is no score table.\n";
            status = 1;
        }
        return true;
    }
    case sCommandLine::eAnswer::kVersion:
        out << "glowchain " << GameVersion() << "\n"
            << "Copyright (c) 2026 The Glowchain developers\n"
               "MIT licence: free to use, copy, change and share, with no warranty.\n";
        status = 0;
        return true;
    }
    return false;
}

// An empty result means staying in the working folder: it holds the list itself, the executable is
// unknown, or the installed folder lacks the list. With /usr/bin/glowchain and ../share/glowchain
// the join gives /usr/bin/../share/glowchain, which lexically_normal shortens to
// /usr/share/glowchain.
std::string ChooseGameFolder(const std::string& workingDir, const std::string& executable) {
    if (HoldsLevelList(workingDir) || executable.empty()) return std::string();
    fs::path installed = fs::path(executable).parent_path() / GLOWCHAIN_DATA_FROM_BIN;
    if (!HoldsLevelList(installed)) return std::string();
    return installed.lexically_normal().string();
}

void EnterGameFolder() {
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    // If the current folder's path cannot be read, a dot still lets the level list be looked for
    // there.
    std::string folder = ChooseGameFolder(ec ? std::string(".") : here.string(), ExecutablePath());
    // Should the change fail, the game starts where it is, as it always did.
    if (!folder.empty()) fs::current_path(folder, ec);
}
