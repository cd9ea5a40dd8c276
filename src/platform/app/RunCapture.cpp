/*
 * Sits between the input module and the game to record a run or feed a recorded one back. Begin()
 * takes or restores the starting conditions and installs a tap, which then adds one frame to the
 * recording or replaces the live events with recorded ones. End() removes the tap, hashes the
 * final state and writes the file or compares hashes. Two counters advance separately: NextFrame()
 * counts the times it hands out and Tap() the frames the input module saw, because a scripted run
 * may drive the engine without NextFrame().
 */
#include "RunCapture.h"

#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/input/InputModule.h"
#include "platform/log/Log.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StateHash.h"
#include "platform/store/Prefs.h"

namespace {
// Bitwise, because a replay must match exactly; it also makes a NaN equal to itself, so that one
// does not look like a change on each frame.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The recorded preferences, in memory only: the player's file stays as it is.
void RestorePrefs(const std::string& text, const std::filesystem::path& file) {
    Prefs::Close();
    Prefs::DeleteAll();
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object. Empty
    // text ends up there as well and is accepted silently as no preferences.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        if (!text.empty()) Log::Warning(file.string() + ": its preferences are not a JSON object; the replay starts with none");
        return;
    }
    for (auto& [key, v] : j.items()) {
        // The integer test must come before is_number(), which is also true for integers and would
        // turn them into floats.
        if (v.is_string()) Prefs::SetString(key, v.get<std::string>());
        else if (v.is_number_integer()) Prefs::SetInt(key, v.get<int>());
        else if (v.is_number()) Prefs::SetFloat(key, v.get<float>());
        else Log::Warning(file.string() + ": preference \"" + key + "\" is neither text nor a number; left out of the replay");
    }
}
}  // namespace

std::shared_ptr<RunCapture> RunCapture::Record(std::filesystem::path file, std::string scenario) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<RunCapture> c(new RunCapture());
    c->file_ = std::move(file);
    c->rec_.scenario = std::move(scenario);
    return c;
}

std::shared_ptr<RunCapture> RunCapture::Replay(Recording recording, std::filesystem::path file) {
    std::shared_ptr<RunCapture> c(new RunCapture());
    c->replaying_ = true;
    c->file_ = std::move(file);
    c->rec_ = std::move(recording);
    return c;
}

// Data flows in opposite directions: a replay pushes the recorded screen, touch flag and
// preferences into the run, while a recorder copies them out of it.
void RunCapture::Begin(Engine& engine, const AppOptions& options, bool windowed) {
    InputModule* input = engine.Module<InputModule>();
    if (replaying_) {
        Screen::Set(rec_.width, rec_.height, rec_.dpi);
        if (input) input->touchScreen = rec_.touchScreen;
        RestorePrefs(rec_.prefs, file_);
    } else {
        rec_.seed = options.seed;
        rec_.scene = options.scene;
        rec_.buildIndex = options.buildIndex;
        rec_.windowed = windowed;
        rec_.width = Screen::Width();
        rec_.height = Screen::Height();
        rec_.dpi = Screen::Dpi();
        rec_.touchScreen = input && input->touchScreen;
        rec_.prefs = Prefs::Dump();
    }
    // The baseline for the first tapped frame: a screen change is noted only against these values,
    // so a run that never resizes stores its size once.
    lastWidth_ = rec_.width;
    lastHeight_ = rec_.height;
    lastDpi_ = rec_.dpi;
    if (!input) {
        Log::Warning("record/replay: the run has no input module, so no input is " +
                     std::string(replaying_ ? "replayed" : "recorded"));
        return;
    }
    Engine* e = &engine;
    // The tap holds plain pointers to this object and the engine, so both must live until End()
    // removes it.
    input->SetDeviceTap([this, e](std::vector<InputEvent>& events) { Tap(*e, events); });
}

void RunCapture::Tap(Engine& engine, std::vector<InputEvent>& events) {
    const float dt = engine.UnscaledDeltaTime();
    // Counts from 1, so it reads naturally in messages; the matching index is frame - 1.
    const int frame = ++tapped_;
    if (!replaying_) {
        RecordedFrame f;
        f.dt = dt;
        if (Screen::Width() != lastWidth_ || Screen::Height() != lastHeight_ || !SameBits(Screen::Dpi(), lastDpi_)) {
            f.screenChanged = true;
            f.width = lastWidth_ = Screen::Width();
            f.height = lastHeight_ = Screen::Height();
            f.dpi = lastDpi_ = Screen::Dpi();
        }
        // A copy, so the live events still reach the game while being recorded.
        f.events = events;
        rec_.frames.push_back(std::move(f));
        return;
    }
    // The live device plays no part in a replay.
    events.clear();
    // For a recording of 300 frames, frame 301 lands here: it runs with no events, and the warning
    // appears once.
    if (static_cast<size_t>(frame) > rec_.frames.size()) {
        if (!ranPast_) {
            ranPast_ = true;
            Log::Warning(file_.string() + ": the replay runs past the recording's " +
                         std::to_string(rec_.frames.size()) + " frames; from frame " + std::to_string(frame) +
                         " on there is no recorded input");
        }
        return;
    }
    const RecordedFrame& f = rec_.frames[static_cast<size_t>(frame - 1)];
    // Frames without a change keep the last recorded size, so the values are carried along in the
    // last* fields.
    if (f.screenChanged) {
        lastWidth_ = f.width;
        lastHeight_ = f.height;
        lastDpi_ = f.dpi;
    }
    // A window resized during the replay does not change what the game sees.
    if (Screen::Width() != lastWidth_ || Screen::Height() != lastHeight_ || !SameBits(Screen::Dpi(), lastDpi_))
        Screen::Set(lastWidth_, lastHeight_, lastDpi_);
    events = f.events;
    // Only the first mismatch is reported. Recorded events go on being applied by frame number,
    // not by elapsed time.
    if (!SameBits(f.dt, dt) && !diverged_) {
        diverged_ = true;
        Log::Warning(file_.string() + ": frame " + std::to_string(frame) + " of the replay ran " + std::to_string(dt) +
                     " s where the recording ran " + std::to_string(f.dt) +
                     " s; from here on the replay has left the recording");
    }
}

bool RunCapture::NextFrame(float& dt) {
    if (!replaying_) return true;
    // Ends the app's own loop, which is how a replay stops without a frame count.
    if (nextFrame_ >= rec_.frames.size()) return false;
    dt = rec_.frames[nextFrame_++].dt;
    return true;
}

int RunCapture::End(Engine& engine, int code) {
    // Removed first, so that the input module no longer calls into this object after the run.
    if (InputModule* input = engine.Module<InputModule>()) input->SetDeviceTap(nullptr);
    StateHashResult end = StateHash::Of(engine);
    endHash_ = end.hash;
    std::printf("end-state hash: %s\n", StateHash::Hex(end.hash).c_str());
    std::fflush(stdout);
    if (!replaying_) {
        rec_.endHash = end.hash;
        rec_.endObjects = end.objects;
        std::string error;
        if (!WriteRecording(file_, rec_, error)) {
            Log::Error("record: " + error);
            return 1;
        }
        Log::Info("record: " + std::to_string(rec_.frames.size()) + " frames written to " + file_.string());
        return code;
    }
    // The recorded hash belongs to the state after the last frame, so a replay that stopped early,
    // say after 120 of 300 frames, is not compared and keeps its exit code.
    if (static_cast<size_t>(tapped_) < rec_.frames.size()) {
        Log::Warning(file_.string() + ": the replay stopped after " + std::to_string(tapped_) + " of its " +
                     std::to_string(rec_.frames.size()) + " frames");
        return code;
    }
    // Reached when the recorded frames were all applied, even if the run went on past them. A
    // mismatch overrides the code passed in, including that of a scenario that succeeded.
    if (end.hash != rec_.endHash) {
        Log::Error(file_.string() + ": the replay ends in another state than the recording (recorded end-state hash " +
                   StateHash::Hex(rec_.endHash) + ", " + std::to_string(rec_.endObjects) + " objects; replayed " +
                   std::to_string(end.objects) + ")");
        return 1;
    }
    return code;
}
