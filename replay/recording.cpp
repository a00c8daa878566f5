#include "replay/recording.h"

#include <iostream>

#include "base/random.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/version.h"
#include "daily/daily_run.h"
#include "fx/particles.h"
#include "game/content_digest.h"
#include "game/world.h"
#include "game/world_digest.h"
#include "replay/frame_input.h"
#include "saves/player_files.h"
#include "saves/replay_folder.h"

namespace {

const int kCheckEveryMs = 1000;
// The start state and the digests of a whole game take a few kilobytes.
const std::size_t kReplayRoomForTheRest = 1u << 20;

struct sRecorder {
    bool armed = false;
    bool active = false;
    bool full = false;
    sReplay replay;
    cReplayFrameWriter writer;
    sReplayFrame pending;
    sReplayFrame last;  // the frame written last
    std::uint32_t held = 0;
    long long playMs = 0;
    long long nextCheckMs = kCheckEveryMs;
};
sRecorder gRecorder;

}  // namespace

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
        // The day's run starts every player from the day's state.
        ApplyDailyStartAtClick();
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
    // A held frame of a pause (no time, the kept picture) runs nothing of the
    // world: only its keys and buttons count, for the frames after it. One
    // that reads as the frame before it changes nothing and is left out, so
    // that a pause of any length makes a few frames (kReplayMaxHeldFrames).
    const bool held = r.pending.paused && r.pending.delta == 0 && r.writer.Count() > 0 && r.last.paused;
    if (held) {
        r.pending.pointerX = r.last.pointerX;
        r.pending.pointerY = r.last.pointerY;
        r.pending.padMoveX = r.last.padMoveX;
        r.pending.padMoveY = r.last.padMoveY;
        r.pending.padAimSpeedX = r.last.padAimSpeedX;
        r.pending.padAimSpeedY = r.last.padAimSpeedY;
        r.pending.aimByPad = r.last.aimByPad;
        if (r.pending == r.last) return;
    }
    // The file must stay within what a reader takes: the game goes on unrecorded.
    if (r.writer.Size() > kReplayFileLimit - kReplayRoomForTheRest || (held && r.held >= kReplayMaxHeldFrames) ||
        !r.writer.Add(r.pending)) {
        r.full = true;
        return;
    }
    r.last = r.pending;
    if (held) ++r.held;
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

void SaveLastReplay() {
    if (!Recording()) return;
    std::string folder;
    if (!ReplayFolder(folder)) return;
    if (!WriteReplayIn(folder, "last", RecordedReplayBytes())) {
        std::cerr << "replays: could not write " << folder << "/last" << std::endl;
    }
}

bool KeepReplayForRow(const std::string& rowId) {
    std::string folder;
    return IsReplayName(rowId) && ReplayFolder(folder) && WriteReplayIn(folder, rowId, RecordedReplayBytes());
}
