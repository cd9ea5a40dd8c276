// Recordings: the file keeps every kind of device event, frame time and
// screen change exactly, and a recorded run's input comes back on the same
// frames in a replay while the live device is ignored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/app/Recording.h"
#include "platform/app/RunCapture.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"
#include "support/EngineFixture.h"

namespace {

// Checks the recording format and the capture built on it. The format tests build a Recording in
// memory, encode it, and decode it whole, cut or altered. The capture tests run an engine holding
// one InputDiary, whose text lines tell what game code saw in each frame; the run is written to a
// file, read back and set against a second engine. The diary's lines are shared by both runs, so
// the first run's lines must be copied before the second engine is made. Floats in the format
// tests are compared by their bytes, so 0.0 and -0.0 count as different.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares the same fields whatever the kind, so a field that a kind leaves at its default must
// come back at that default too.
void ExpectSameEvent(const InputEvent& a, const InputEvent& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.button, b.button);
    EXPECT_EQ(a.finger, b.finger);
    EXPECT_EQ(a.axis, b.axis);
    EXPECT_TRUE(SameBits(a.position.x, b.position.x) && SameBits(a.position.y, b.position.y));
    EXPECT_TRUE(SameBits(a.wheel.x, b.wheel.x) && SameBits(a.wheel.y, b.wheel.y));
    EXPECT_TRUE(SameBits(a.value, b.value));
}

TEST(RecordingFile, KeepsEveryEventKindFrameTimeAndScreenChangeExactly) {
    Recording rec;
    // Above 2147483647, so a seed squeezed through a signed 32-bit number would come back changed.
    rec.seed = 4000000000u;
    rec.scene = "scenes/sandbox";
    rec.buildIndex = -1;
    rec.width = 2400;
    rec.height = 1080;
    rec.dpi = 401.5f;
    rec.touchScreen = true;
    rec.windowed = true;
    // Quotes, braces and, in the prefs, backslashes must come back character for character; the
    // texts are compared as plain strings, not as parsed JSON.
    rec.scenario = R"([{"cmd":"hash"}])";
    rec.prefs = R"({"Settings":"{\"soundsEnabled\":false}"})";
    // The top bit is set and all eight bytes differ, so a lost half, a swapped byte order or a
    // signed conversion would show.
    rec.endHash = 0xfedcba9876543210ull;
    rec.endObjects = 1234;
    // The numbers are ones that a lossy form would spoil: -0.0f keeps its sign only if the bits
    // are kept, and 1e-30f and 3e30f do not fit one fixed-point scale.
    const std::vector<InputEvent> every = {
        InputEvent::KeyDown("left shift"),
        InputEvent::KeyUp("joystick dpad up"),
        InputEvent::MouseMove({-0.0f, 719.75f}),
        InputEvent::MouseButton(2, true, {1.5f, 2.25f}),
        InputEvent::MouseButton(0, false, {1e-30f, 3e30f}),
        InputEvent::MouseWheel(-3, 0.5f),
        InputEvent::FingerDown(0, {10, 20}),
        InputEvent::FingerMove(7, {11.125f, 21}),
        InputEvent::FingerUp(7, {12, 22}),
        InputEvent::GamepadAxis(InputEvent::RightTrigger, -0.999969f),
        InputEvent::GamepadButton(9, true),
        InputEvent::GamepadButton(7, false),
    };
    // Frame times: measured ones, repeats (kept as "same as before"), a stall.
    const float dts[] = {1.0f / 60, 1.0f / 60, 0.0163981f, 0.25f, 0.0f, 0.0f, 1.0f / 3};
    for (size_t i = 0; i < std::size(dts); ++i) {
        RecordedFrame f;
        f.dt = dts[i];
        // The new screen arrives together with the 0.25 s stall. Frames 4 to 6 leave screenChanged
        // and the sizes at their defaults, so the decoder must not carry 1280x720 forward into
        // them.
        if (i == 3) {
            f.screenChanged = true;
            f.width = 1280;
            f.height = 720;
            f.dpi = 96;
        }
        // Frame 1 has the same time as frame 0, so a repeated time and all twelve events meet in
        // one frame.
        if (i == 1) f.events = every;
        // Frame 5 repeats the 0.0 of frame 4, which tries an event on a repeated time of zero.
        if (i == 5) f.events = {InputEvent::KeyDown("")};
        rec.frames.push_back(f);
    }

    std::string bytes = EncodeRecording(rec);
    Recording back;
    std::string error;
    ASSERT_TRUE(DecodeRecording(bytes, back, error)) << error;
    EXPECT_EQ(back.seed, rec.seed);
    EXPECT_EQ(back.scene, rec.scene);
    EXPECT_EQ(back.buildIndex, -1);
    EXPECT_EQ(back.width, 2400);
    EXPECT_EQ(back.height, 1080);
    EXPECT_TRUE(SameBits(back.dpi, rec.dpi));
    EXPECT_TRUE(back.touchScreen);
    EXPECT_TRUE(back.windowed);
    EXPECT_EQ(back.scenario, rec.scenario);
    EXPECT_EQ(back.prefs, rec.prefs);
    EXPECT_EQ(back.endHash, rec.endHash);
    EXPECT_EQ(back.endObjects, 1234);
    // Stops the test here on a mismatch, because the loop below indexes back.frames by the size of
    // rec.frames.
    ASSERT_EQ(back.frames.size(), rec.frames.size());
    for (size_t i = 0; i < rec.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordedFrame &a = rec.frames[i], &b = back.frames[i];
        EXPECT_TRUE(SameBits(a.dt, b.dt));
        EXPECT_EQ(a.screenChanged, b.screenChanged);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        ASSERT_EQ(a.events.size(), b.events.size());
        for (size_t k = 0; k < a.events.size(); ++k) ExpectSameEvent(a.events[k], b.events[k]);
    }
}

// Damages one valid file in three ways: each shorter length, the lowest bit of each byte, and one
// byte too many. All attempts decode into the same Recording, so a single refusal that wrote to
// its seed would be seen at the end.
TEST(RecordingFile, EveryCutAndEveryFlippedByteIsRefused) {
    Recording rec;
    rec.scenario = "[]";
    for (int i = 0; i < 20; ++i) {
        RecordedFrame f;
        // The time changes once, at frame 10, and events sit on frames 0, 4, 8, 12 and 16, so the
        // damage falls on repeated and new times and on frames with and without events.
        f.dt = i < 10 ? 1.0f / 60 : 0.02f;
        if (i % 4 == 0) f.events = {InputEvent::KeyDown("w"), InputEvent::MouseMove({float(i), 3})};
        rec.frames.push_back(f);
    }
    const std::string bytes = EncodeRecording(rec);
    Recording untouched;
    // A marker that a decoder filling its output before finishing its checks would overwrite.
    untouched.seed = 77;
    std::string error;
    // Starts at the empty input and stops one byte short of the whole file, which is valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(DecodeRecording(bytes.substr(0, n), untouched, error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string spoilt = bytes;
        // XOR with 1 changes a byte whatever its value, for example 0x61 to 0x60, so the spoilt
        // copy is never equal to the original.
        spoilt[i] = static_cast<char>(spoilt[i] ^ 0x01);
        EXPECT_FALSE(DecodeRecording(spoilt, untouched, error)) << "flipped byte " << i;
    }
    EXPECT_FALSE(DecodeRecording(bytes + "x", untouched, error));
    EXPECT_NE(error.find("follow its end block"), std::string::npos) << error;
    EXPECT_EQ(untouched.seed, 77u) << "a refused file changes nothing";
    // The undamaged bytes still decode into the same object, so the refusals above came from the
    // damage.
    ASSERT_TRUE(DecodeRecording(bytes, untouched, error)) << error;
}

TEST(RecordingFile, MessagesNameTheFileAndWhatIsWrong) {
    Recording rec;
    std::string bytes = EncodeRecording(rec);
    std::string newer = bytes;
    // Byte 6 carries the version, as the message expected below shows. The previous test proves
    // that one altered byte spoils a file, so the version has to be judged before general damage
    // for this message to appear.
    newer[6] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"newer", newer, "format version 9, but this build reads version 1"},
        {"other", "PNG....", "not a recording"},
        {"cut", bytes.substr(0, bytes.size() - 3), "cut short"},
    };
    // The process id keeps test programs running at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("sandbox-recording-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        auto file = folder / c.name;
        {
            // The unnamed stream closes at the end of this statement, so the bytes are on file
            // before ReadRecording opens it.
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        Recording out;
        std::string error;
        EXPECT_FALSE(ReadRecording(file, out, error));
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    Recording out;
    std::string error;
    EXPECT_FALSE(ReadRecording(folder / "absent", out, error));
    EXPECT_NE(error.find("absent"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// Notes, per frame, what the game saw of the input.
class InputDiary : public Component {
public:
    // A static list outlives the engine and its diary object, so a run can still be read after its
    // engine is gone.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

protected:
    // The key and button checks are true only in the frame of the change, so an event arriving one
    // frame late alters two lines. std::to_string keeps six decimals: a dt of 0.016 is written as
    // 0.016000.
    void Tick() override {
        std::string line = std::to_string(Time::FrameCount()) + ":";
        if (Input::GetKeyDown("w")) line += " w down";
        if (Input::GetKeyUp("w")) line += " w up";
        if (Input::GetMouseButtonDown(0)) line += " click";
        Vector2 m = Input::MousePosition();
        line += " mouse " + std::to_string(m.x) + "," + std::to_string(m.y);
        line += " touches " + std::to_string(Input::TouchCount());
        line += " screen " + std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height());
        line += " dt " + std::to_string(Time::UnscaledDeltaTime());
        Lines().push_back(line);
    }
};

class CapturedRun : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Types::RegisterComponent<InputDiary>("InputDiary");
        file = std::filesystem::temp_directory_path() / ("sandbox-capture-" + std::to_string(::getpid()) + ".rec");
    }
    void TearDown() override {
        // With an error code, remove does not throw when a test stopped before its file was
        // written.
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    // A fresh engine with the input module and the diary.
    InputModule* MakeEngine() {
        // The old engine is destroyed first, so whatever its teardown does happens before the
        // process state is reset.
        engine.reset();
        ResetProcessState();
        EngineOptions o;
        o.assetsRoot = TestAssetsRoot();
        engine = std::make_unique<Engine>(o);
        auto m = std::make_unique<InputModule>(InputMap::Defaults());
        // Taken before the move, since the engine owns the module afterwards. The pointer is good
        // until the next MakeEngine.
        InputModule* input = m.get();
        engine->AddModule(std::move(m));
        engine->CreateObject("diary")->AddComponent<InputDiary>();
        InputDiary::Lines().clear();
        return input;
    }
    std::filesystem::path file;
    std::unique_ptr<Engine> engine;
    AppOptions options;
    LogCapture log;
};

TEST_F(CapturedRun, ReplayAppliesTheRecordedDeviceInputOnItsFramesAndIgnoresTheLiveDevice) {
    Screen::Set(1280, 720);
    InputModule* input = MakeEngine();
    auto recorder = RunCapture::Record(file, "");
    // The last argument comes back as windowed in the file.
    recorder->Begin(*engine, options, true);
    const float dts[] = {0.016f, 0.017f, 0.016f, 0.05f, 0.016f, 0.016f};
    for (int i = 0; i < 6; ++i) {
        if (i == 1) {
            input->InjectFromDevice(InputEvent::KeyDown("w"));
            input->InjectFromDevice(InputEvent::MouseMove({100, 200}));
        }
        if (i == 2) input->InjectFromDevice(InputEvent::MouseButton(0, true, {101, 201}));
        if (i == 3) Screen::Set(2400, 1080);  // the window was resized
        if (i == 4) {
            input->InjectFromDevice(InputEvent::KeyUp("w"));
            input->InjectFromDevice(InputEvent::FingerDown(0, {5, 5}));
        }
        engine->Frame(dts[i]);
    }
    ASSERT_EQ(recorder->End(*engine, 0), 0);
    // A copy, because the next MakeEngine clears the shared list.
    const std::vector<std::string> played = InputDiary::Lines();
    ASSERT_EQ(played.size(), 6u);

    Recording rec;
    std::string error;
    ASSERT_TRUE(ReadRecording(file, rec, error)) << error;
    // The header keeps the screen as it was at Begin; the 2400x1080 of frame 3 belongs to that
    // frame.
    EXPECT_EQ(rec.width, 1280);
    EXPECT_TRUE(rec.windowed);
    ASSERT_EQ(rec.frames.size(), 6u);

    Screen::Set(640, 480);  // another window: the recording's screen wins
    // The earlier pointer died with the first engine and must be replaced.
    input = MakeEngine();
    auto replayer = RunCapture::Replay(rec, file);
    replayer->Begin(*engine, options, false);
    float dt = 0;
    int frames = 0;
    // NextFrame supplies the recorded frame time and returns false after the last frame. If the
    // injected key got through, the first line would show "w down", which the recorded run has
    // only in its second.
    while (replayer->NextFrame(dt)) {
        // The live device is no part of a replay.
        input->InjectFromDevice(InputEvent::KeyDown("w"));
        input->InjectFromDevice(InputEvent::MouseMove({9, 9}));
        engine->Frame(dt);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    // One comparison covers frame numbers, keys, mouse, touches, screen and times, so the frame
    // count must also restart with the new engine.
    EXPECT_EQ(InputDiary::Lines(), played);
    EXPECT_EQ(replayer->End(*engine, 0), 0);
    EXPECT_EQ(replayer->EndHash(), recorder->EndHash());
    EXPECT_FALSE(replayer->Diverged());
}

TEST_F(CapturedRun, ReplayThatLeavesTheRecordingSaysSoAndFailsAtItsEnd) {
    MakeEngine();
    auto recorder = RunCapture::Record(file, "");
    recorder->Begin(*engine, options, false);
    engine->CreateObject("box");
    for (int i = 0; i < 3; ++i) engine->Frame(1.0f / 60);
    ASSERT_EQ(recorder->End(*engine, 0), 0);
    Recording rec;
    std::string error;
    ASSERT_TRUE(ReadRecording(file, rec, error)) << error;

    MakeEngine();
    auto replayer = RunCapture::Replay(rec, file);
    replayer->Begin(*engine, options, false);
    // Another frame time than recorded, and no box: both are noticed.
    for (int i = 0; i < 3; ++i) engine->Frame(1.0f / 30);
    EXPECT_TRUE(replayer->Diverged());
    EXPECT_TRUE(log.Contains("has left the recording", LogLevel::Warning));
    // The run's own status passed in is 0, yet End returns 1, so a differing end state turns a
    // good run into a failed one.
    EXPECT_EQ(replayer->End(*engine, 0), 1);
    EXPECT_TRUE(log.Contains("ends in another state", LogLevel::Error));
}

}  // namespace
