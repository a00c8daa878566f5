#include "app/replay.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <set>

#include "app/display.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/launch.h"
#include "app/pause.h"
#include "app/results.h"
#include "app/shell.h"
#include "audio/audio.h"
#include "fx/particles.h"
#include "game/random.h"
#include "game/world.h"
#include "game/world_digest.h"
#include "io/file_in.h"
#include "saves/player_files.h"

namespace {

// Definition files are small text; anything larger counts as unreadable.
const std::size_t kDefinitionLimit = 1u << 20;
const int kCheckEveryMs = 1000;
// The key array the playback hands the game: every SDL 1.2 key code.
const int kKeyCount = 323;
const long long kMaxFrameWaitMs = 1000;
// The start state and the digests of a whole game take a few kilobytes.
const std::size_t kReplayRoomForTheRest = 1u << 20;

struct sRecorder {
    bool armed = false;
    bool active = false;
    bool full = false;
    sReplay replay;
    cReplayFrameWriter writer;
    sReplayFrame pending;
    long long playMs = 0;
    long long nextCheckMs = kCheckEveryMs;
};
sRecorder gRecorder;

const struct {
    unsigned char key;
    std::uint8_t bit;
} kRecordedKeys[] = {{'w', kReplayKeyW}, {'a', kReplayKeyA}, {'s', kReplayKeyS},
                     {'d', kReplayKeyD}, {'r', kReplayKeyR}, {27, kReplayKeyEscape}};

// What the world reads of this frame's input snapshot. A new field of the
// snapshot that the world reads goes into sReplayFrame, its encoding
// (saves/replay.cpp), here and in ApplyFrameInput.
void CaptureFrameInput(sReplayFrame& frame) {
    frame.keys = 0;
    for (const auto& k : kRecordedKeys) {
        if (IsKeyDown(k.key)) frame.keys |= k.bit;
    }
    frame.button = IsMouseDown();
    frame.pointerX = MouseX();
    frame.pointerY = MouseY();
    frame.padMoveX = gPad.moveX;
    frame.padMoveY = gPad.moveY;
    frame.padAimSpeedX = gPad.aimSpeedX;
    frame.padAimSpeedY = gPad.aimSpeedY;
    frame.padChain = gPad.chain;
    frame.padConfirm = gPad.confirm;
    frame.aimByPad = gAimByPad;
}

// Takes the recorded snapshot in place of the devices' one.
void ApplyFrameInput(const sReplayFrame& frame) {
    static std::vector<std::uint8_t> keys(kKeyCount, 0);
    for (const auto& k : kRecordedKeys) keys[k.key] = (frame.keys & k.bit) != 0;
    gPrevKeys.swap(gKeys);
    gKeys.assign(keys.begin(), keys.end());
    gPrevMouseDown = gMouseDown;
    gMouseDown = frame.button;
    gMouseX = frame.pointerX;
    gMouseY = frame.pointerY;
    gPrevPad = gPad;
    gPad = sPadInput{};
    gPad.moveX = frame.padMoveX;
    gPad.moveY = frame.padMoveY;
    gPad.aimSpeedX = frame.padAimSpeedX;
    gPad.aimSpeedY = frame.padAimSpeedY;
    gPad.chain = frame.padChain;
    gPad.confirm = frame.padConfirm;
    gAimByPad = frame.aimByPad;
}

void HashFile(std::uint64_t& h, const std::string& path) {
    std::string bytes;
    const bool read = ReadFileWithin(path, kDefinitionLimit, bytes);
    // The name and the length go in too, so that files cannot trade contents.
    h = ReplayHash(path + '\0' + std::to_string(read ? bytes.size() : ~std::size_t{0}) + '\0', h);
    h = ReplayHash(bytes, h);
}

bool SafeRowId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::uint64_t ContentDigest() {
    std::uint64_t h = ReplayHash("glowchain content");
    HashFile(h, kLevelListFile);
    std::vector<std::string> folders;
    std::vector<int> goals;
    ReadLevelList(kLevelListFile, folders, goals);
    // Without levels the objects come from the working folder.
    if (folders.empty()) folders.push_back("");
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        if (!seen.insert(folder).second) continue;
        for (const char* name : kDefinitionFiles) HashFile(h, folder + name);
    }
    return h;
}

// --- Recording ---

void ArmRecording() {
    gRecorder = sRecorder{};
    gRecorder.armed = true;
    // Taken as the world has just read its files, and not in the frame of the click.
    gRecorder.replay.gameVersion = GameVersion();
    gRecorder.replay.contentDigest = ContentDigest();
}

bool Recording() { return gRecorder.active; }

void RecordFrameStart() {
    sRecorder& r = gRecorder;
    if (!r.active) {
        // The splash screen takes the click in this frame: the game starts here.
        if (!r.armed || !gWorld.showSplash || !IsConfirmClicked()) return;
        r.active = true;
        r.replay.startElapsedMs = gElapsedMs;
        r.replay.startRandom = SaveRandomState();
        SaveParticleState(r.replay.startEffects);
    }
    if (r.full) return;
    CaptureFrameInput(r.pending);
    r.pending.paused = gPaused;
}

void RecordFrameEnd() {
    sRecorder& r = gRecorder;
    if (!r.active || r.full) return;
    r.pending.delta = gFrameDelta;
    // The file must stay within what a reader takes: the game goes on unrecorded.
    if (r.writer.Size() > kReplayFileLimit - kReplayRoomForTheRest || !r.writer.Add(r.pending)) {
        r.full = true;
        return;
    }
    r.playMs += gFrameDelta;
    if (r.playMs >= r.nextCheckMs) {
        r.replay.checks.push_back({r.writer.Count() - 1, WorldDigest()});
        while (r.nextCheckMs <= r.playMs) r.nextCheckMs += kCheckEveryMs;
    }
}

std::string RecordedReplayBytes() {
    sRecorder& r = gRecorder;
    if (!r.active || r.writer.Count() == 0) return std::string();
    sReplay replay = r.replay;
    replay.frames = r.writer.Bytes();
    replay.frameCount = r.writer.Count();
    // The world as the game ended, unless the recording stopped before that.
    if (!r.full && (replay.checks.empty() || replay.checks.back().frame != replay.frameCount - 1)) {
        replay.checks.push_back({replay.frameCount - 1, WorldDigest()});
    }
    return EncodeReplay(replay);
}

bool SaveRecording(const std::string& path) {
    const std::string bytes = RecordedReplayBytes();
    return !bytes.empty() && WriteFileSafely(path, bytes);
}

bool ReplayFolder(std::string& folder) {
    static bool told = false;
    std::string data;
    if (PlayerFolderPath(PlayerFolder::kData, data)) {
        folder = data + "/replays";
        if (MakeFolders(folder)) return true;
        if (!told) std::cerr << "replays: cannot make " << folder << "; the game is not saved" << std::endl;
    }
    // Without a home, the start-up line about the player's files has said so.
    told = true;
    return false;
}

namespace {

// Every change to the replay folder holds its lock ("replays.lock" beside
// it), so that what a game killed mid-write left there can be swept away.
struct sReplayFolderLock {
    explicit sReplayFolderLock(const std::string& folder) : lock(folder) {
        if (lock.Locked()) RemoveStaleTemporariesIn(folder);
    }
    cFileLock lock;
};

}  // namespace

void SaveLastReplay() {
    if (!Recording()) return;
    std::string folder;
    if (!ReplayFolder(folder)) return;
    sReplayFolderLock lock(folder);
    if (!SaveRecording(folder + "/last")) std::cerr << "replays: could not write " << folder << "/last" << std::endl;
}

bool KeepReplayForRow(const std::string& rowId) {
    std::string folder;
    if (!SafeRowId(rowId) || !ReplayFolder(folder)) return false;
    sReplayFolderLock lock(folder);
    return SaveRecording(folder + "/" + rowId);
}

void RemoveReplaysOfRows(const std::vector<std::string>& rowIds) {
    std::string folder;
    if (!ReplayFolder(folder)) return;
    sReplayFolderLock lock(folder);
    for (const std::string& id : rowIds) {
        if (SafeRowId(id)) ::unlink((folder + "/" + id).c_str());
    }
}

// --- Playback ---

bool LoadReplay(const std::string& path, sReplay& replay) {
    auto refuse = [&](const std::string& why) {
        std::cerr << "replay " << path << ": " << why << std::endl;
        return false;
    };
    std::string bytes;
    switch (ReadFileIn(path, kReplayFileLimit, bytes)) {
    case FileInResult::kOk:
        break;
    case FileInResult::kMissing:
        return refuse("no such file");
    case FileInResult::kNotRegular:
        return refuse("not a regular file");
    case FileInResult::kTooLarge:
        return refuse("damaged: far too large for a replay");
    case FileInResult::kReadError:
        return refuse("cannot be read");
    }
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return refuse(why);
    if (replay.gameVersion != GameVersion()) {
        // The file's own text: nothing in it may steer the terminal.
        std::string shown = replay.gameVersion;
        for (char& c : shown) {
            if (c < 0x20 || c > 0x7e) c = '?';
        }
        return refuse("recorded by glowchain " + shown + ", this is glowchain " + GameVersion());
    }
    if (replay.contentDigest != ContentDigest()) {
        return refuse("recorded with other level files (the level list or a definition file differs)");
    }
    if (replay.startEffects.size() != ParticleStateSize()) return refuse("damaged: its start state does not fit this game");
    return true;
}

namespace {

// The viewer's own controls; the recorded game never sees them.
struct sViewer {
    bool paused = false;
    bool quit = false;
};

void DrainViewerEvents(sViewer& viewer, bool check) {
    if (gQuitRequested) viewer.quit = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            viewer.quit = true;
        } else if (check) {
            continue;
        } else if (event.type == SDL_VIDEORESIZE) {
            ResizeWindow(event.resize.w, event.resize.h);
        } else if (event.type == SDL_KEYDOWN) {
            const SDL_keysym& key = event.key.keysym;
            if (key.sym == SDLK_ESCAPE) {
                viewer.quit = true;
            } else if (IsFullscreenKey(key.sym, key.mod)) {
                ToggleFullscreen();
            } else if (key.sym == SDLK_p) {
                viewer.paused = !viewer.paused;
                SetMusicHalved(viewer.paused || gPaused);
            }
        }
    }
}

}  // namespace

namespace {

// The replay being played: the frames still to come and the next digest.
struct sPlayback {
    const sReplay* replay = nullptr;
    std::optional<cReplayFrameReader> frames;
    std::size_t nextCheck = 0;
    std::uint32_t index = 0;  // frames played
    unsigned ticks = 0;       // the game's clock, driven by the recorded deltas
    long long playedMs = 0;
};
sPlayback gPlayback;

}  // namespace

void BeginReplay(const sReplay& replay) {
    // The game as the click found it. LoadReplay made sure that both states fit.
    gElapsedMs = replay.startElapsedMs;
    RestoreRandomState(replay.startRandom);
    RestoreParticleState(replay.startEffects);
    gPlayback = sPlayback{};
    gPlayback.replay = &replay;
    gPlayback.frames.emplace(replay.frames);
    HoldFrameClock(gPlayback.ticks);
    WatchGame();
}

eReplayStep StepReplay() {
    sPlayback& p = gPlayback;
    sReplayFrame frame;
    if (!p.frames || !p.frames->Next(frame)) return eReplayStep::kEnded;
    const std::uint32_t index = p.index++;

    ApplyFrameInput(frame);
    SetPaused(frame.paused);
    if (IsKeyDown(27)) gQuit = true;
    p.ticks += static_cast<unsigned>(frame.delta);
    RunPausableFrame(p.ticks);
    // The total and rank under the end caption, as when it was played.
    NoteGameProgress(gElapsedMs);
    p.playedMs += frame.delta;

    const std::vector<sReplayCheck>& checks = p.replay->checks;
    bool same = true;
    if (p.nextCheck < checks.size() && checks[p.nextCheck].frame == index) {
        same = WorldDigest() == checks[p.nextCheck].digest;
        ++p.nextCheck;
    }
    // A game that ends before its record does went another way.
    if (!same || (gQuit && p.index < p.replay->frameCount)) {
        std::cout << std::flush;
        std::cerr << "replay diverged at frame " << index << std::endl;
        return eReplayStep::kDiverged;
    }
    return p.index < p.replay->frameCount ? eReplayStep::kGoing : eReplayStep::kEnded;
}

long long ReplayPlayedMs() { return gPlayback.playedMs; }

int PlayReplay(const sReplay& replay, bool check) {
    BeginReplay(replay);
    sViewer viewer;
    // The real clock paces the presentation: a frame is shown when the
    // recorded time up to it has passed since the start.
    long long paceStart = SDL_GetTicks();
    eReplayStep step = eReplayStep::kGoing;
    while (step == eReplayStep::kGoing) {
        DrainViewerEvents(viewer, check);
        while (viewer.paused && !viewer.quit) {
            const unsigned pausedAt = SDL_GetTicks();
            SDL_Delay(10);
            DrainViewerEvents(viewer, check);
            paceStart += SDL_GetTicks() - pausedAt;
        }
        if (viewer.quit) break;

        step = StepReplay();
        if (step == eReplayStep::kDiverged) return 1;
        if (check) continue;
        SDL_GL_SwapBuffers();
        long long wait = paceStart + ReplayPlayedMs() - static_cast<long long>(SDL_GetTicks());
        // A frame that stood still for long (a stall when it was played) is
        // not waited out in full: the viewer would think the replay hung.
        if (wait > kMaxFrameWaitMs) {
            paceStart -= wait - kMaxFrameWaitMs;
            wait = kMaxFrameWaitMs;
        }
        if (wait > 0) SDL_Delay(static_cast<unsigned>(wait));
    }
    if (step == eReplayStep::kEnded) PrintWatchedResult();
    if (check && step != eReplayStep::kEnded) {
        std::cerr << "replay check stopped at frame " << gPlayback.index << " of " << replay.frameCount << std::endl;
        return 1;
    }
    return 0;
}
