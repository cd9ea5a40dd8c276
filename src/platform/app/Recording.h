#pragma once
// A recorded run: what a run needs to be played again exactly (its seed,
// start scene, screen, preferences and scenario) and, per frame, the frame
// time and the device input the input module applied (keys, mouse, wheel,
// fingers, gamepad) and the screen size when the window changed it.
//
// The file is binary and compact: a header "SBXREC" with the format version,
// the start block, the frames (a frame with the time of the one before and
// no input costs two bytes), the end-state hash of the recorded run and a
// checksum over everything before it.
//
// Error tier: a recording is content. Reading a file that is missing, not a
// recording, of another version, cut short or changed refuses it with a
// message naming the file and what is wrong; nothing is half read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

struct RecordedFrame {
    float dt = 0;  // the frame time the engine ran, seconds
    // The screen size this frame started with, when it differs from the frame before.
    bool screenChanged = false;
    int width = 0, height = 0;
    float dpi = 96.0f;
    std::vector<InputEvent> events;  // device events, in the order applied
};

struct Recording {
    static constexpr uint32_t kVersion = 1;
    uint32_t seed = 0;
    std::string scene;   // start scene id, or empty for `buildIndex`
    int buildIndex = 0;
    int width = 1280, height = 720;  // the screen when the first scene loaded
    float dpi = 96.0f;
    bool touchScreen = false;
    bool windowed = false;    // how it was recorded (a replay may run either way)
    std::string scenario;     // the scenario's commands as JSON text; empty without one
    std::string prefs;        // the preference store at the start, as compact JSON
    std::vector<RecordedFrame> frames;
    uint64_t endHash = 0;     // the end-state hash of the recorded run
    int endObjects = 0;
};

// False, with `error` naming the file, when it cannot be written.
bool WriteRecording(const std::filesystem::path& file, const Recording& recording, std::string& error);
// False, with `error` naming the file and what is wrong, when the file is not
// a whole recording of this version; `recording` is then left unchanged.
bool ReadRecording(const std::filesystem::path& file, Recording& recording, std::string& error);
// The bytes of a recording, and back (for tests and the file functions).
std::string EncodeRecording(const Recording& recording);
bool DecodeRecording(const std::string& bytes, Recording& recording, std::string& error);
