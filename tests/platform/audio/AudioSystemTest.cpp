// The audio module in a headless engine: one-shots, sources and listeners,
// the master volume across scene changes, the silent device and bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "AudioFixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"

namespace {
using namespace audio_test;

// Runs the audio module on the silent device and judges it by the samples the mixer produces. A
// test starts sounds through the Audio functions, the module or an AudioSource, runs frames, and
// measures the captured stereo by channel, peak, RMS or the strength of one frequency. Sound
// advances with the frames run, so an earlier sound needs enough of them to end or fade before the
// next measurement, or it mixes in. The last two tests do without the fixture's module: one has no
// audio module, the other asks for a driver that does not exist.
class AudioSystemTest : public AudioFixture {};

TEST_F(AudioSystemTest, TwoOneShotsRequestedInTheSameFrameBothPlay) {
    AudioClip low = Tone(250, 0.3f, 0.3f), high = Tone(1500, 0.3f, 0.3f);
    Frame();
    Audio::PlayOneShot2D(&low, 1.0f);
    Audio::PlayOneShot2D(&high, 1.0f);
    // The 0.2 s window lies inside the 0.3 s clips and holds whole cycles of both tones, 50 and
    // 300, so neither leaks into the other's measurement. Had one sound replaced the other, its
    // amplitude would be near 0 instead of 0.3.
    auto left = Channel(CaptureFrames(12), 0);  // 0.2 s
    EXPECT_NEAR(ToneAmplitude(left, 250), 0.3f, 0.03f);
    EXPECT_NEAR(ToneAmplitude(left, 1500), 0.3f, 0.03f);
}

TEST_F(AudioSystemTest, OneShotsRunInRealTimeAndEnd) {
    // 0.25 s is 15 frames: the tone must still play after 12 and be over after 18.
    AudioClip tone = Tone(440, 0.25f);
    auto id = audio->Play2D(&tone, 1.0f);
    engine->SetTimeScale(0.0f);  // a paused game still plays its interface sounds out
    engine->RunFrames(12);       // 0.2 s
    EXPECT_TRUE(audio->IsPlaying(id));
    engine->RunFrames(6);
    EXPECT_FALSE(audio->IsPlaying(id));
}

TEST_F(AudioSystemTest, MasterVolumeZeroSilencesEverythingAndSurvivesASceneChange) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    Audio::SetMasterVolume(0.0f);
    AudioClip tone = Tone(440, 2.0f, 0.9f);
    // Volume 5 on a tone of 0.9 makes a leak past the master volume easy to see.
    Audio::PlayOneShot2D(&tone, 5.0f);
    Audio::PlayClipAtPoint(&tone, {0, 1, 1}, 5.0f);
    engine->Find("Sounds")->GetComponent<AudioSource>()->Play();
    auto menu = CaptureFrames(10);
    // An empty capture also has a peak of 0, so without this check the next one could pass with
    // nothing mixed.
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(Peak(menu), 0.0f);

    // LoadScene only asks for the change; the Frame below carries it out.
    engine->LoadScene(1);  // the level has a looping source that starts by itself
    Frame();
    ASSERT_EQ(engine->ActiveScene().Name(), "scenes/level");
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    // Muted is not stopped: the voice keeps running at volume 0, which is why it can be heard
    // again later without a new Play.
    EXPECT_TRUE(engine->Find("Fan")->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_EQ(Peak(CaptureFrames(10)), 0.0f);

    Audio::SetMasterVolume(1.0f);
    EXPECT_GT(Peak(CaptureFrames(10)), 0.01f) << "turned back up, the same voices are heard";
}

TEST_F(AudioSystemTest, AFarSoundIsQuieterThanANearOne) {
    Place("Ears", {0, 0, 0})->AddComponent<AudioListener>();
    AudioClip tone = Tone(440, 0.3f, 0.5f);
    // Plays the tone at one point and returns how loud it arrives. The points lie straight ahead
    // of the listener, so the left channel is enough.
    auto loudness = [&](Vector3 at) {
        Audio::PlayClipAtPoint(&tone, at, 1.0f);
        float r = Rms(Channel(CaptureFrames(12), 0));
        // With the 12 captured frames this makes 32, about 0.53 s, well past the 0.3 s clip, so
        // the next call measures its own sound alone.
        engine->RunFrames(20);  // let it end
        return r;
    };
    float near = loudness({0, 0, 1}), mid = loudness({0, 0, 6}), far = loudness({0, 0, 60});
    EXPECT_GT(near, 2.0f * mid);
    EXPECT_GT(mid, 2.0f * far);
    // Distance weakens the sound but must not cut it off at 60 units.
    EXPECT_GT(far, 0.0f);
}

TEST_F(AudioSystemTest, ASoundToTheListenersRightIsLouderOnTheRight) {
    // Standing away from the origin makes the test depend on the offset from the listener, here
    // (3, 0, 0), and not on the sound's world position.
    SceneObject* ears = Place("Ears", {5, 0, 5});
    ears->AddComponent<AudioListener>();
    AudioClip tone = Tone(440, 0.3f, 0.5f);
    Audio::PlayClipAtPoint(&tone, {8, 0, 5}, 1.0f);  // +x of a listener facing +z
    auto out = CaptureFrames(12);
    EXPECT_GT(Rms(Channel(out, 1)), 3.0f * Rms(Channel(out, 0)));
    engine->RunFrames(20);
    // Facing the other way, the same point is on the left.
    ears->GetTransform().SetEulerAngles({0, 180, 0});
    Audio::PlayClipAtPoint(&tone, {8, 0, 5}, 1.0f);
    out = CaptureFrames(12);
    EXPECT_GT(Rms(Channel(out, 0)), 3.0f * Rms(Channel(out, 1)));
    engine->RunFrames(20);
    // A listener that turns while a long sound rings on hears it move across.
    AudioClip hum = Tone(440, 2.0f, 0.5f);
    ears->GetTransform().SetEulerAngles({0, 0, 0});
    Audio::PlayClipAtPoint(&hum, {8, 0, 5}, 1.0f);
    engine->RunFrames(3);
    ears->GetTransform().SetEulerAngles({0, 180, 0});
    // Lets the mixer take up the turn before measuring. Only 4 of the 2 s clip's 120 frames have
    // run by then, so the same voice is still sounding.
    Frame();
    out = CaptureFrames(6);
    EXPECT_GT(Rms(Channel(out, 0)), 3.0f * Rms(Channel(out, 1)));
}

TEST_F(AudioSystemTest, TheFirstEnabledListenerIsUsed) {
    AudioListener* a = Place("A", {0, 0, 0})->AddComponent<AudioListener>();
    // The distance from A lets the last check tell whose position is in use.
    AudioListener* b = Place("B", {50, 0, 0})->AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Current(), a);
    a->SetEnabled(false);
    EXPECT_EQ(AudioListener::Current(), b);
    // Enabling A again places it behind B, which has stayed enabled.
    a->SetEnabled(true);
    EXPECT_EQ(AudioListener::Current(), b) << "order of enabling decides";
    // The component goes with its object, so b must not be used after this line.
    engine->DestroyNow(&b->Owner());
    EXPECT_EQ(AudioListener::Current(), a);
    // The module's own view of the listener has to follow the change without a frame in between.
    EXPECT_EQ(audio->CurrentListener().position.x, 0.0f);
}

TEST_F(AudioSystemTest, AVoiceFollowsItsMovingSource) {
    Place("Ears", {0, 0, 0})->AddComponent<AudioListener>();
    SceneObject* car = Place("Car", {-4, 0, 0});
    auto* src = car->AddComponent<AudioSource>();
    AudioClip tone = Tone(440, 1.0f, 0.5f);
    src->clip = &tone;
    src->loop = true;
    // The left and right checks need a voice placed fully by its position.
    src->spatialBlend = 1.0f;
    src->Play();
    auto onLeft = CaptureFrames(6);
    EXPECT_GT(Rms(Channel(onLeft, 0)), 3.0f * Rms(Channel(onLeft, 1)));
    car->GetTransform().SetPosition({4, 0, 0});
    Frame();  // the end of the frame re-aims the voice
    auto onRight = CaptureFrames(6);
    EXPECT_GT(Rms(Channel(onRight, 1)), 3.0f * Rms(Channel(onRight, 0)));
    // Volume and pitch are read live too.
    src->volume = 0.0f;
    engine->RunFrames(2);  // the gain glides down over a few milliseconds
    EXPECT_EQ(Peak(CaptureFrames(6)), 0.0f);
}

TEST_F(AudioSystemTest, SourcePlayStopAndOneShots) {
    auto* src = Place("Gun", {0, 0, 0})->AddComponent<AudioSource>();
    AudioClip hum = Tone(300, 1.0f, 0.2f), shot = Tone(2000, 0.2f, 0.2f);
    src->clip = &hum;
    src->loop = true;
    src->Play();
    src->PlayOneShot(&shot, 1.0f);
    // Both shots start in the same frame and so run in phase: 0.2 + 0.2 gives the 0.4 expected
    // below.
    src->PlayOneShot(&shot, 1.0f);  // overlaps the first, doubling it
    auto left = Channel(CaptureFrames(6), 0);
    EXPECT_NEAR(ToneAmplitude(left, 300), 0.2f, 0.02f);
    EXPECT_NEAR(ToneAmplitude(left, 2000), 0.4f, 0.04f);
    EXPECT_TRUE(src->IsPlaying());
    // A second voice beside the first could raise the 300 Hz tone to as much as 0.4.
    src->Play();  // a second Play restarts rather than doubling
    left = Channel(CaptureFrames(3), 0);
    EXPECT_NEAR(ToneAmplitude(left, 300), 0.2f, 0.03f);
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    // The shots last 12 frames, of which 9 had run at Stop. After these 2 frames a shot left
    // running would still sound in the first captured frame.
    engine->RunFrames(2);
    EXPECT_EQ(Peak(CaptureFrames(3)), 0.0f) << "Stop ends the one-shots too";
}

TEST_F(AudioSystemTest, DisablingOrDestroyingASourceSilencesIt) {
    AudioClip hum = Tone(300, 1.0f, 0.3f);
    struct Case {
        const char* how;
        // Lambdas without captures convert to plain function pointers, so the engine and source
        // are passed in.
        void (*act)(Engine&, AudioSource&);
    };
    for (Case c : {Case{"disable", [](Engine&, AudioSource& s) { s.SetEnabled(false); }},
                   Case{"deactivate", [](Engine&, AudioSource& s) { s.Owner().SetActive(false); }},
                   Case{"destroy", [](Engine& e, AudioSource& s) { e.Destroy(&s.Owner()); }}}) {
        SCOPED_TRACE(c.how);
        auto* src = Place("Hum", {0, 0, 0})->AddComponent<AudioSource>();
        src->clip = &hum;
        // A looping hum does not end by itself, so the silence below must come from the action
        // taken.
        src->loop = true;
        src->Play();
        Frame();
        c.act(*engine, *src);
        // Gives a queued Destroy and the gain's glide time to finish. Sources of earlier rounds
        // that were only disabled stay in the engine and must remain silent too.
        engine->RunFrames(2);
        EXPECT_EQ(Peak(CaptureFrames(3)), 0.0f);
    }
}

TEST_F(AudioSystemTest, ASceneSourceLoadsItsClipByIdAndStartsOnEnable) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    auto* fan = engine->Find("Fan")->GetComponent<AudioSource>();
    ASSERT_TRUE(fan->clip);
    // Comparing pointers shows that the source uses the bank's own clip and not an equal copy.
    EXPECT_EQ(fan->clip.Get(), SoundBank::Get("syringe")) << "the bank's shared clip";
    EXPECT_EQ(fan->maxDistance, 40.0f);
    EXPECT_TRUE(fan->IsPlaying());
    // The test's "syringe" tone lasts 1 s, so a source that did not loop would have ended by now.
    engine->Advance(2.0f);
    EXPECT_TRUE(fan->IsPlaying()) << "it loops";
    auto out = CaptureFrames(6);
    // The listener is at (0, 1, -4) facing +z; the fan at (3, 0, 0) is ahead and right.
    EXPECT_GT(Rms(Channel(out, 1)), Rms(Channel(out, 0)));
}

TEST_F(AudioSystemTest, BadInputPlaysNothingAndNeverFails) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioClip tone = Tone(440, 0.3f, 0.5f);
    Audio::PlayClipAtPoint(&tone, {0, 0, 1}, nan);
    Audio::PlayOneShot2D(&tone, -2.0f);
    Audio::PlayClipAtPoint(nullptr, {0, 0, 0}, 1.0f);
    Audio::PlayClipAtPoint(&tone, {nan, 0, 0}, 1.0f);
    auto* src = Place("Empty", {0, 0, 0})->AddComponent<AudioSource>();
    src->Play();
    // The second Play is there to prove that the warning is not repeated.
    src->Play();
    src->PlayOneShot(static_cast<const AudioClip*>(nullptr));
    src->volume = -1.0f;
    src->pitch = nan;
    EXPECT_EQ(Peak(CaptureFrames(10)), 0.0f);
    // The count covers the whole test, so the calls with a bad volume, position or clip must not
    // warn either.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "a source without a clip warns once";
    EXPECT_TRUE(log.Contains("without a clip", LogLevel::Warning));

    // NaN fails every ordered comparison and could slip through a simple range check; it has to
    // come out as 0, while 7 is limited to 1.
    Audio::SetMasterVolume(nan);
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    Audio::SetMasterVolume(7.0f);
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);
}

TEST_F(AudioSystemTest, VolumesAboveOneNeverClipBeyondFullScale) {
    Place("Ears", {0, 0, 0})->AddComponent<AudioListener>();
    auto* explosion = SoundBank::Get("explosion");
    auto* shot = SoundBank::Get("rifle");
    ASSERT_TRUE(explosion && shot);
    // The sum is far over full scale: six rifle voices at peak 0.95 and volume 5 could reach 28.5
    // on their own.
    for (int i = 0; i < 6; ++i) Audio::PlayClipAtPoint(explosion, {0, 0, 0.5f}, 5.0f);
    for (int i = 0; i < 6; ++i) Audio::PlayOneShot2D(shot, 5.0f);
    auto out = CaptureFrames(60);
    EXPECT_LE(Peak(out), 1.0f);
    // The limit must not be kept by making the whole mix quiet.
    EXPECT_GT(Peak(out), 0.9f);
}

TEST_F(AudioSystemTest, WithoutAnAudioSystemPlaysDoNothing) {
    // The fixture's audio pointer dies with this engine and must not be used below.
    engine.reset();
    EngineOptions o;
    o.assetsRoot = AudioAssetsRoot();
    engine = std::make_unique<Engine>(o);
    AudioClip tone = Tone(440, 0.3f);
    Audio::PlayClipAtPoint(&tone, {0, 0, 0});
    Audio::PlayOneShot2D(&tone);
    auto* src = engine->CreateObject("S")->AddComponent<AudioSource>();
    src->clip = &tone;
    src->Play();
    // Play without the module has to leave the source stopped, not waiting as if it were playing.
    EXPECT_FALSE(src->IsPlaying());
    engine->RunFrames(3);
    // The bank still serves clips to content without the module.
    EXPECT_NE(SoundBank::Get("pistol"), nullptr);
}

TEST(AudioDevice, AMissingDeviceFallsBackToTheSilentOneWithAMessage) {
    LogCapture log;
    // An output driver that does not exist stands for a machine without sound.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EngineOptions o;
    o.assetsRoot = AudioAssetsRoot();
    Engine engine(o);
    // The options are left at their defaults, unlike the fixture's, which ask for the silent
    // device outright.
    engine.AddModule(std::make_unique<AudioSystem>());
    // Restored before the first ASSERT, so a failure cannot leave the false driver name to later
    // tests.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    AudioSystem* audio = engine.Module<AudioSystem>();
    ASSERT_TRUE(audio->IsSilent());
    EXPECT_TRUE(log.Contains("using the silent device", LogLevel::Info));
    AudioClip tone = Tone(440, 0.1f);
    audio->Play2D(&tone, 1.0f);
    // The tone's amplitude is 0.5, so a peak above 0.4 shows that its samples reach the output.
    EXPECT_GT(Peak(audio->RenderSilent(2400)), 0.4f) << "the silent device still mixes";
}

}  // namespace
