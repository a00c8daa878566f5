// What the command line may ask for, and where the game finds its files when it
// is started from a folder that does not hold them (an installed game run from
// a menu or a shell).
#pragma once

#include <iosfwd>
#include <string>

// "--board URL" (or "--board off") and "--name NAME": the world board games
// are sent to and the player's name there.
struct sBoardChoice {
    bool boardGiven = false, nameGiven = false;
    std::string board;  // "" for off
    std::string name;
};

// Everything the command line of the game, the page and the Node.js check may
// ask for, read by ReadCommandLine alone. Every other argument is ignored.
struct sCommandLine {
    // "--help", "--version", "--scores": answered before anything else is
    // looked at; the first of them wins.
    enum class eAnswer { kNone, kHelp, kVersion, kScores };
    eAnswer answer = eAnswer::kNone;
    bool replayGiven = false;  // "--replay FILE", or a FILE alone (not an option's value)
    std::string replay;
    bool check = false;    // "--check"
    bool digests = false;  // "--digests"
    std::string result;    // "--result FILE": the check's verdict
    std::string course;    // "--course FILE": the check's course of the game
    std::string race;      // "--race FILE"
    bool daily = false;    // "--daily"
    sBoardChoice board;
    // "--world-run ID NAME RANK": the page watches a board's run from its
    // link. Left out (false) when the three are not what a board gives.
    bool worldRun = false;
    std::string worldRunId, worldRunName;
    int worldRunRank = 0;
    // The first option without its value, or with a value it does not take,
    // in one line; "" when there is none.
    std::string error;
};
void ReadCommandLine(int argc, const char* const* argv, sCommandLine& line);

// Prints what line.answer asks for to out, sets the exit status and returns
// true; false, with nothing printed, when it asks for nothing.
bool AnswerCommandLine(const sCommandLine& line, std::ostream& out, int& status);

// The folder to change into before start-up, or "" to stay where we are. The
// working folder wins whenever it holds the level list; otherwise the data folder
// installed beside the executable, if it holds one.
std::string ChooseGameFolder(const std::string& workingDir, const std::string& executable);

// ChooseGameFolder for this process (its working folder and /proc/self/exe),
// and the change of folder. Prints nothing: the start-up lines come first.
void EnterGameFolder();
