/*
 * Runs the game as a child process and plays it from outside through X command line tools. The
 * constructor forks and starts the program with its output going to a file, which the waiting
 * methods poll along with the state of the process. WaitForWindow has to succeed before the mouse
 * can be moved or the window measured or photographed, since it stores the window id those calls
 * use. The image functions then judge the screenshots by colour, or against picture files scaled
 * to a 1024 by 768 screen. Two helpers add a competing window and a window manager.
 */
#include "tests/support/game_process.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the command's standard output to its end before closing the pipe, so a long output cannot
// block the command. The status is its exit code, or -1 when the pipe could not be opened or the
// shell did not exit normally.
std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::vector<std::string> PlayLines(const std::string& output, bool withResults) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 tests for a prefix without searching further along the line;
        // "collision" has to be the whole line.
        if (line.rfind("enemy nr:", 0) == 0 || line == "collision" || line.rfind("enemy colliding", 0) == 0 ||
            line.rfind("ran out of", 0) == 0 || (withResults && line.rfind("result: ", 0) == 0)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string MakeGameDir(bool withContent) {
    // Under the test binary's own temporary folder, removed when it ends.
    fs::path dir(TempDir());
    if (withContent) {
        fs::path game(GLOWCHAIN_GAME_DIR);
        for (const auto& entry : fs::directory_iterator(game)) {
            if (entry.path().filename() == "data") {
                // A link, not a copy: a write below dir/data lands in the shared folder.
                // OwnGameData swaps the link for a folder of the test's own. The other entries are
                // copied and may be changed freely.
                fs::create_directory_symlink(entry.path(), dir / "data");
            } else {
                fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::recursive);
            }
        }
    }
    return dir.string();
}

void OwnGameData(const std::string& dir, const std::function<bool(const std::string&)>& keep) {
    const fs::path data = fs::path(dir) / "data";
    // The target has to be read before the link is removed. This throws when data is not a link,
    // so the folder must come from MakeGameDir with content, and can be converted only once.
    const fs::path shared = fs::read_symlink(data);
    fs::remove(data);
    fs::create_directory(data);
    for (const auto& entry : fs::directory_iterator(shared)) {
        const std::string name = entry.path().filename().string();
        if (keep(name)) fs::create_symlink(entry.path(), data / name);
    }
}

const std::vector<std::string> kStartupLines = {"hello world!", "hahah HAI", "ait:10"};

std::vector<std::string> FirstLines(const std::string& text, size_t n) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (lines.size() < n && std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The rectangle leaves out x1 and y1. A pixel is lit when its three channels add up to more than
// 40: (14, 14, 14) gives 42 and counts, (13, 13, 13) gives 39 and does not. An empty rectangle
// gives 0.
double LitShare(const Image& img, int x0, int y0, int x1, int y1) {
    long lit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const unsigned char* p = img.At(x, y);
            lit += p[0] + p[1] + p[2] > 40;
        }
    return all ? static_cast<double>(lit) / all : 0.0;
}

// The channel differences are summed but divided by the number of pixels, so the result runs from
// 0 to 765: black against white gives 765, not 255.
double MeanDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
    return n ? sum / n : 0.0;
}

// A pale blue-green. The upper bound on red keeps white out, which passes the other tests.
static bool IsShipColour(const unsigned char* p) { return p[1] >= 224 && p[2] >= 200 && p[0] >= 100 && p[0] < 232; }

int ShipPixels(const Image& shot, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += IsShipColour(shot.At(x, y));
    return count;
}

// The mean column of the ship-coloured pixels in rows y0 to y1 - 1, cut at the image's height. -1
// means none was found, since 0 is a real column.
double ShipX(const Image& shot, int y0, int y1) {
    double sum = 0;
    long count = 0;
    for (int y = y0; y < y1 && y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (IsShipColour(shot.At(x, y))) {
                sum += x;
                ++count;
            }
    return count > 0 ? sum / count : -1.0;
}

std::vector<int> ScoreTableTotals(const std::string& path) {
    std::vector<int> totals;
    std::ifstream in(path);
    std::string line;
    // The single -1 tells a missing file or another header from a table without entries, which
    // gives an empty list.
    if (!std::getline(in, line) || line != "glowchain scores 1") return {-1};
    while (std::getline(in, line)) totals.push_back(std::atoi(line.c_str()));
    return totals;
}

GameProcess::GameProcess(const std::string& dir, const std::vector<std::string>& extraEnv,
                         const std::vector<std::string>& command)
    : dir_(dir) {
    outPath_ = dir + "/stdout.txt";
    char pattern[] = "/tmp/glowchain-xdg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    home_ = pattern;
    const std::string dataHome = "XDG_DATA_HOME=" + home_ + "/data";
    const std::string configHome = "XDG_CONFIG_HOME=" + home_ + "/config";
    std::vector<std::string> args = command;
    if (args.empty()) args.push_back(GLOWCHAIN_BINARY);
    // The pointers lead into args, which therefore has to stay unchanged until execv; the list
    // ends with a null as execv requires.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The child leaves by _exit on each failure: a plain exit would run the static destructors
        // it inherited, and the one in files.cpp would delete the temporary root the test still
        // uses. The test sees status 127.
        if (chdir(dir.c_str()) != 0) _exit(127);
        // Emptied at each start, so a second game in the same folder replaces the first one's
        // output. Both streams share this one descriptor and so one position in the file.
        int fd = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(127);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        // The last argument 0 keeps a driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        putenv(strdup(dataHome.c_str()));
        putenv(strdup(configHome.c_str()));
        // Set last, so a test can replace the audio driver and the data and config folders above.
        // putenv keeps the pointer it is given, hence the copies.
        for (const std::string& kv : extraEnv) putenv(strdup(kv.c_str()));
        execv(argv[0], argv.data());
        _exit(127);
    }
}

// Sees a child's end without reaping it: its pid stays taken until its object goes, so a signal
// a test sends after the end reaches nothing, never a process that another test started since.
static bool Ended(pid_t pid, int* status, int flags = WNOHANG) {
    siginfo_t info{};
    // With WNOHANG a child still running gives success and leaves si_pid at 0, which is why info
    // starts zeroed. WNOWAIT leaves the ended child to be reaped by waitpid later.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | flags) == 0 && info.si_pid == 0) return false;
    // A child ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    if (status) *status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

GameProcess::~GameProcess() {
    // The order matters: the process is killed, then reaped, and only then does its home folder
    // go, so it cannot write there during the removal.
    if (Running()) kill(pid_, SIGKILL);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    std::error_code ec;
    fs::remove_all(home_, ec);
}

bool GameProcess::Running() {
    // status_ stays -1 until the end is first seen and then keeps the result, so later calls do
    // not ask the system again.
    return pid_ > 0 && status_ == -1 && !Ended(pid_, &status_);
}

std::string GameProcess::Output() const {
    std::ifstream in(outPath_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool GameProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Output().find(text) != std::string::npos) return true;
        // Looks once more after the end, for text written between the first look and the exit.
        if (!Running()) return Output().find(text) != std::string::npos;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Takes the first viewable child of the root window, whichever program owns it, so another window
// already on the display can be picked. Returns "" on a timeout or when the game ends first.
std::string GameProcess::WaitForWindow(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end && Running()) {
        std::istringstream children(Shell("xwininfo -root -children 2>/dev/null"));
        std::string line;
        while (std::getline(children, line)) {
            // Children are listed as indented lines that begin with their id.
            auto at = line.find_first_not_of(' ');
            if (at == std::string::npos || at == 0 || line.compare(at, 2, "0x") != 0) continue;
            // The id runs up to the next space, as 0x200003 in a line that goes on with the
            // window's title.
            std::string id = line.substr(at, line.find(' ', at) - at);
            std::string info = Shell("xwininfo -id " + id + " 2>/dev/null");
            if (info.find("IsViewable") != std::string::npos) {
                window_ = id;
                return window_;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

// Returns the exit status, or -1 after killing a game that did not end in time. A timeout below 60
// seconds is raised to that.
int GameProcess::WaitExit(std::chrono::milliseconds timeout) {
    // A minute at least: quitting flushes the player's files to disk, which a
    // machine busy writing can take many seconds over. How soon a process
    // ends is measured where it matters, not judged by this wait.
    auto end = std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds(60000));
    while (std::chrono::steady_clock::now() < end) {
        if (!Running()) return status_;
        std::this_thread::sleep_for(50ms);
    }
    // Where X sent the keys tells a key the game dropped from one that never reached it.
    std::string focus = Shell("xdotool getwindowfocus 2>&1"), pointer = Shell("xdotool getmouselocation 2>&1");
    focus.erase(std::remove(focus.begin(), focus.end(), '\n'), focus.end());
    pointer.erase(std::remove(pointer.begin(), pointer.end(), '\n'), pointer.end());
    // The window id is turned from hexadecimal into decimal, as xdotool prints the focus: 0x200003
    // becomes 2097155, and the two can be compared.
    std::fprintf(stderr, "the game did not end: its window %s, the focus on %s, the pointer at %s\n",
                 std::to_string(std::strtoul(window_.c_str(), nullptr, 0)).c_str(), focus.c_str(),
                 pointer.c_str());
    kill(pid_, SIGKILL);
    // Flags of 0 make this wait until the kill has taken effect.
    Ended(pid_, nullptr, 0);
    // Any value but -1 makes Running false from here on; a further WaitExit returns this -2.
    status_ = -2;
    return -1;
}

void GameProcess::KeyDown(const std::string& key) { Shell("xdotool keydown " + key); }
void GameProcess::KeyUp(const std::string& key) { Shell("xdotool keyup " + key); }

// Keeps a key down across frames, as a player steering does.
void GameProcess::HoldKey(const std::string& key, std::chrono::milliseconds hold) {
    KeyDown(key);
    std::this_thread::sleep_for(hold);
    KeyUp(key);
}

void GameProcess::MouseMove(int x, int y) {
    Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
}
void GameProcess::MouseDown() { Shell("xdotool mousedown 1"); }
void GameProcess::MouseUp() { Shell("xdotool mouseup 1"); }
void GameProcess::Click() {
    MouseDown();
    std::this_thread::sleep_for(200ms);
    MouseUp();
}

static std::string XdoSleep(std::chrono::milliseconds gap) {
    // The space still separates the key's name from the keyup that follows it in TapKey.
    if (gap.count() <= 0) return " ";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " sleep %.3f ", gap.count() / 1000.0);
    return seconds;
}
// Press, pause and release go to one xdotool run, so the gap is not stretched by starting a second
// process as in HoldKey. A gap of 30 ms becomes "sleep 0.030".
void GameProcess::TapKey(const std::string& key, std::chrono::milliseconds gap) {
    Shell("xdotool keydown " + key + XdoSleep(gap) + "keyup " + key);
}

// Gives 0 by 0 when the window cannot be queried. The capital W matters: xwininfo also prints a
// "Border width:" line.
std::pair<int, int> GameProcess::WindowSize() {
    std::istringstream info(Shell("xwininfo -id " + window_));
    std::string line;
    int w = 0, h = 0;
    while (std::getline(info, line)) {
        if (line.find("Width:") != std::string::npos) w = std::atoi(line.substr(line.find(':') + 1).c_str());
        if (line.find("Height:") != std::string::npos) h = std::atoi(line.substr(line.find(':') + 1).c_str());
    }
    return {w, h};
}

Image GameProcess::Screenshot() {
    Image image;
    std::string ppm = Shell("import -window " + window_ + " -depth 8 ppm:- 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> image.width >> image.height >> maxval;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes that
    // happen to have a space's value and shift the whole image.
    in.get();
    // A failed import prints nothing, so the magic is empty and the caller gets an empty image.
    if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return Image{};
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return image;
}

std::vector<CaptionPixel> CaptionPixels(const std::string& imagePath) {
    // Drawn full size but 128 rows down, so the picture's lowest 128 rows fall off the screen and
    // are not sampled.
    return ImagePixels(imagePath, 0, 128, 1024, 768);
}

// Walks the screen pixels the drawn picture covers and maps each back to its source pixel. Only
// those in an even, sufficiently opaque patch are kept, so smoothing during scaling hardly changes
// the colour to expect.
std::vector<CaptionPixel> ImagePixels(const std::string& imagePath, int left, int top, int drawnWidth,
                                      int drawnHeight, int minAlpha, int margin) {
    std::vector<CaptionPixel> pixels;
    std::istringstream size(Shell("identify -format '%w %h' '" + imagePath + "' 2>/dev/null"));
    int width = 0, height = 0;
    size >> width >> height;
    std::string rgba = Shell("convert '" + imagePath + "' -depth 8 rgba:- 2>/dev/null");
    // An unreadable picture, one under 8 pixels either way, or a byte count that does not fit the
    // size gives an empty list, which ShareShown turns into 0.
    if (width < 8 || height < 8 || rgba.size() != static_cast<size_t>(width) * height * 4) return pixels;
    auto at = [&](int x, int y) {
        return reinterpret_cast<const unsigned char*>(&rgba[(static_cast<size_t>(y) * width + x) * 4]);
    };
    if (drawnWidth < 1 || drawnHeight < 1) return pixels;
    for (int row = std::max(top, 0); row < std::min(top + drawnHeight, 768); ++row) {
        // For a picture 512 high drawn 768 high from row 128, screen row 131 gives 3 * 512 / 768,
        // source row 2.
        int y = static_cast<int>((row - top) * static_cast<double>(height) / drawnHeight);
        for (int col = std::max(left, 0); col < std::min(left + drawnWidth, 1024); ++col) {
            int x = static_cast<int>((col - left) * static_cast<double>(width) / drawnWidth);
            // Leaves out the border, where the patch read below would reach outside the picture.
            if (x < margin || y < margin || x >= width - margin || y >= height - margin) continue;
            const unsigned char* centre = at(x, y);
            bool uniform = true;
            for (int dy = -margin; dy <= margin && uniform; ++dy)
                for (int dx = -margin; dx <= margin && uniform; ++dx) {
                    const unsigned char* p = at(x + dx, y + dy);
                    uniform = p[3] >= minAlpha && std::abs(p[0] - centre[0]) <= 12 && std::abs(p[1] - centre[1]) <= 12 &&
                              std::abs(p[2] - centre[2]) <= 12;
                }
            if (uniform) pixels.push_back(CaptionPixel{col, row, {centre[0], centre[1], centre[2]}});
        }
    }
    return pixels;
}

double ShareShown(const Image& shot, const std::vector<CaptionPixel>& pixels) {
    if (pixels.empty() || shot.width < 1024 || shot.height < 768) return 0.0;
    int shown = 0;
    for (const CaptionPixel& c : pixels) {
        const unsigned char* p = shot.At(c.x, c.y);
        // Only darker pixels fail: a channel of 200 passes from 176 up, so light drawn over the
        // picture does not count against it. Expected channels of 24 or less always pass.
        if (p[0] + 24 >= c.rgb[0] && p[1] + 24 >= c.rgb[1] && p[2] + 24 >= c.rgb[2]) ++shown;
    }
    return static_cast<double>(shown) / pixels.size();
}

// Drags the pointer over the arena row by row, holding the button for rowsPerChain rows at a time,
// which must be at least 1. With 2, rows 0 and 1 make one drag, rows 2 and 3 the next.
bool SweepArena(GameProcess& game, const std::function<bool()>& stop, int rowsPerChain, int firstRow) {
    for (int row = firstRow; row < 8; ++row) {
        // The top row runs below the splash screen's labels: with the run over, a press on
        // "Records" would open them, and the Escape that follows would close them, not the game.
        const int y = row == 0 ? 64 : 40 + row * 96;
        if (row % rowsPerChain == 0 || row == firstRow) {
            game.MouseMove(row % 2 ? 1000 : 24, y);
            game.MouseDown();
        }
        for (int col = 0; col <= 10; ++col) {
            // Even rows run right from 24 to 984 and odd rows left from 1000 to 40, so a drag over
            // several rows goes down near the side where the last one ended.
            game.MouseMove(row % 2 ? 1000 - col * 96 : 24 + col * 96, y);
            // The button is still down when this returns true, as the release below is not
            // reached.
            if (stop()) return true;
        }
        // Row 7 releases even when its chain is not full, so a finished sweep leaves the button
        // up.
        if (row % rowsPerChain == rowsPerChain - 1 || row == 7) game.MouseUp();
    }
    return false;
}

OtherWindow::OtherWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    display_ = display;
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 120, 80, 0, 0, 0);
    XMapWindow(display, window_);
    // Xlib buffers requests; this waits until the server has handled the mapping, so the window
    // exists for other programs on return.
    XSync(display, False);
}

OtherWindow::~OtherWindow() {
    // Closing the connection also destroys the window made through it.
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

std::string OtherWindow::Id() const { return display_ != nullptr ? std::to_string(window_) : ""; }

WindowManager::WindowManager() {
    pid_ = fork();
    if (pid_ == 0) {
        int fd = open("/dev/null", O_WRONLY);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // The X server's built-in font: no font packages needed.
        execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
        // Reached when evilwm cannot be started; Running is then false, which lets a test notice.
        _exit(127);
    }
    // It takes over the windows already there before it acts on requests.
    std::this_thread::sleep_for(700ms);
}

WindowManager::~WindowManager() {
    // The signal is sent only to a manager still running, and waitpid then blocks until it has
    // gone.
    if (pid_ > 0 && !Ended(pid_, nullptr)) kill(pid_, SIGTERM);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

bool WindowManager::Running() {
    // Can be asked repeatedly: Ended does not reap the child, so the answer stays the same after
    // the end.
    return pid_ > 0 && !Ended(pid_, nullptr);
}
