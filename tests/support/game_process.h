// Runs the real game binary under the test X server and drives it with xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/text.h"

// Runs a shell command, returns its standard output; status in *status if given.
std::string Shell(const std::string& command, int* status = nullptr);

// The lines play prints, in order: launches, chain collisions, hits, empty
// pools; with the result lines too when withResults.
std::vector<std::string> PlayLines(const std::string& output, bool withResults = false);

// The player's folders inside a test's folder (dir/xdg-data, dir/xdg-config),
// for games that share them or a test that reads what the game kept there.
inline std::vector<std::string> PlayerFolders(const std::string& dir) {
    return {"XDG_DATA_HOME=" + dir + "/xdg-data", "XDG_CONFIG_HOME=" + dir + "/xdg-config"};
}

// A folder to run the game in: a fresh temporary copy of the built game folder
// (data symlinked, text files copied), or an empty one.
std::string MakeGameDir(bool withContent);
// Gives a folder made by MakeGameDir(true) a data folder of its own: links to
// the built files that keep accepts, by name; a test adds its own beside them.
void OwnGameData(const std::string& dir, const std::function<bool(const std::string&)>& keep);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The game's first console lines, which come before anything else it prints.
extern const std::vector<std::string> kStartupLines;
// The first n lines of text, without their line ends.
std::vector<std::string> FirstLines(const std::string& text, size_t n);

// Share of pixels in a region (x0..x1, y0..y1, ends excluded) that are not (nearly) black.
double LitShare(const Image& img, int x0, int y0, int x1, int y1);
// Mean difference per pixel and colour channel of two pictures in a region.
double MeanDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1);
// Pixels of the ship's mint colour in a region; a spawn's glow is blue, not mint.
int ShipPixels(const Image& shot, int x0, int y0, int x1, int y1);
// Mean x of the ship's pixels in rows y0..y1, or -1 where there are none.
double ShipX(const Image& shot, int y0, int y1);

// A caption's own pixels where the caption queue shows them in a 1024 by 768
// window: the image spans the width and rows 128 to 896, of which the rows
// above 768 show. Only opaque pixels amid opaque ones of nearly their colour
// are taken, so that scaling and filtering leave them as they are.
struct CaptionPixel {
    int x, y;
    unsigned char rgb[3];
};
std::vector<CaptionPixel> CaptionPixels(const std::string& imagePath);
// The same for any image drawn over the window's rectangle left, top, width,
// height (window pixels, y down): the pixels at least minAlpha opaque amid
// (margin pixels around) opaque ones of nearly their colour.
std::vector<CaptionPixel> ImagePixels(const std::string& imagePath, int left, int top, int width, int height,
                                      int minAlpha = 250, int margin = 3);
// Share of the pixels that the screenshot shows at least as bright as the
// caption in every channel: the caption adds its light over the picture.
double ShareShown(const Image& shot, const std::vector<CaptionPixel>& pixels);


// The totals of the rows of a score table, in file order; {-1} when its first
// line is not that of a table.
std::vector<int> ScoreTableTotals(const std::string& path);

class GameProcess {
public:
    // Starts the game in dir; extraEnv holds NAME=VALUE pairs (a NAME alone is
    // removed from the environment, as putenv does it). command is the
    // program and its arguments: the built game when empty. The game keeps its
    // scores and settings in a private temporary folder (XDG_DATA_HOME and
    // XDG_CONFIG_HOME, removed with this object) unless extraEnv names others.
    GameProcess(const std::string& dir, const std::vector<std::string>& extraEnv = {},
                const std::vector<std::string>& command = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    std::string Output() const;
    // Waits until the output holds text; false on timeout or when the game ended.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Waits for the game's window to be mapped; its id, or "" on timeout.
    std::string WaitForWindow(std::chrono::milliseconds timeout);
    // Waits for the process to end, for timeout and a minute at least; its exit
    // status, or -1 on timeout (then it is killed).
    int WaitExit(std::chrono::milliseconds timeout);
    bool Running();

    // Input through xdotool, coordinates relative to the window.
    void HoldKey(const std::string& key, std::chrono::milliseconds hold);
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    void MouseMove(int x, int y);
    void MouseDown();
    void MouseUp();
    void Click();
    // A press and its release in one xdotool call, gap apart (taps shorter
    // than a frame go through tests/support/xtap.cpp, which keeps the gap).
    void TapKey(const std::string& key, std::chrono::milliseconds gap);
    Image Screenshot();
    std::pair<int, int> WindowSize();

    const std::string& window() const { return window_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string dir_;
    std::string outPath_;
    std::string window_;
    std::string home_;
};

// Sweeps the aim over the arena once, row by row, with the button held over
// rowsPerChain rows at a time, asking stop() after every move. Returns true as
// soon as it says so, with the button still down; otherwise the button is up
// at the end of the pass. Rows above firstRow are left out (the aim's cross
// over the HUD would be in a picture of it).
bool SweepArena(GameProcess& game, const std::function<bool()>& stop, int rowsPerChain = 8, int firstRow = 0);

// A small window of the test's own, mapped on the test X server for as long as
// it lives: something else to give the focus to.
class OtherWindow {
public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    // The window's id for xdotool, or "" when the display could not be opened.
    std::string Id() const;

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// A small window manager on the test X server for as long as it lives: the
// game's fullscreen request needs one to act on it.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running();

private:
    pid_t pid_ = -1;
};
