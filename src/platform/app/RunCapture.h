#pragma once
// Records a run into a file, or plays a recorded one again, and at the end
// of either prints the end-state hash on stdout as one line
//   end-state hash: 0123456789abcdef
// so a recording and its replay can be compared.
//
// The app hands it the run: Begin before the first scene loads (a recorder
// notes the screen, the touch screen and the preferences; a replayer puts
// the recorded ones in place, the preferences in memory only so a replay
// never changes the player's file), then every frame the input module's
// device tap (a recorder keeps the frame time and the device events, a
// replayer drops the live device and applies the recorded events and screen
// instead), NextFrame for the frame time when the app's own loop runs, and
// End after the last frame.
//
// A replay that runs a frame of another length than the recording had (a
// scenario's frames are its own) says so once on stderr: from there on it
// has left the recording. A replay that ran every frame and ends in another
// state than the recorded one is an error (exit status 1).
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/App.h"
#include "platform/app/Recording.h"

class Engine;

class RunCapture {
public:
    // Records into `file` (written at the end of the run). `scenario` is the
    // scenario's command list as JSON text, or empty.
    static std::shared_ptr<RunCapture> Record(std::filesystem::path file, std::string scenario);
    // Plays `recording` (read from `file`, named in messages) again.
    static std::shared_ptr<RunCapture> Replay(Recording recording, std::filesystem::path file);

    bool Replaying() const { return replaying_; }
    const Recording& Data() const { return rec_; }

    // ---- for the app ----
    // A recorder notes the seed and start scene of `options`.
    void Begin(Engine& engine, const AppOptions& options, bool windowed);
    // The next frame's time; false when a replay has no frames left (a
    // recording always goes on, with `dt` untouched).
    bool NextFrame(float& dt);
    // Prints the end-state hash; a recorder writes its file, a replayer
    // compares. Returns the exit code: `code`, or 1 when the file could not
    // be written or the replay's end differs from the recording's.
    int End(Engine& engine, int code);

    // Frames run (recorder) or applied (replayer) so far.
    int Frames() const { return tapped_; }
    // The end-state hash End printed.
    uint64_t EndHash() const { return endHash_; }
    bool Diverged() const { return diverged_; }

private:
    RunCapture() = default;
    void Tap(Engine& engine, std::vector<InputEvent>& events);

    bool replaying_ = false;
    std::filesystem::path file_;
    Recording rec_;
    int tapped_ = 0;       // frames the tap saw
    size_t nextFrame_ = 0;  // frames handed out by NextFrame
    int lastWidth_ = 0, lastHeight_ = 0;
    float lastDpi_ = 0;
    bool diverged_ = false, ranPast_ = false;
    uint64_t endHash_ = 0;
};
