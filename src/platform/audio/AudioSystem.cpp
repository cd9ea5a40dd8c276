/*
 * Starts voices in the Mixer and keeps their loudness, panning and pitch up to date. Voices that
 * can change after their start get a Tracked record holding the values last sent, and EndFrame()
 * recomputes these each frame through Refresh(). With an output device, SDL's callback pulls the
 * sound out of the mixer; without one, EndFrame() renders as much sound as time has passed, so
 * voices still advance and end.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioAssets.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace {
// Runs on SDL's audio thread, alongside the game's calls into the same mixer. SDL counts bytes and
// the mixer counts frames: with two channels, 4096 bytes are 512 frames.
void DeviceCallback(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream),
                                      bytes / static_cast<int>(sizeof(float) * Mixer::kChannels));
}

// Infinity becomes 0, not 64, because it fails the finite test first.
float SaneVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 64.0f) : 0.0f; }

// Opens the default output, or returns 0 with the reason.
uint32_t OpenDevice(Mixer& mixer, int bufferFrames, std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 64, 8192));
    want.callback = DeviceCallback;
    // The callback keeps this plain pointer, so the mixer must stay at its address until the
    // device is closed.
    want.userdata = &mixer;
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // SDL opens devices paused; the callback starts only now.
    SDL_PauseAudioDevice(dev, 0);
    return dev;
}
}  // namespace

AudioSystem::AudioSystem(AudioOptions options) {
    // Set before the device opens, so the first buffer already has the right volume.
    mixer_.SetMasterVolume(Audio::MasterVolume());
    if (Engine* e = Engine::TryGet()) RegisterAudioAssets(e->Assets());
    if (options.device == AudioOptions::Device::Auto) {
        std::string reason;
        device_ = OpenDevice(mixer_, options.bufferFrames, reason);
        if (!device_)
            Log::Info("Audio: no output device (" + reason +
                      "); using the silent device: sounds are mixed in time but not heard");
    } else {
        Log::Info("Audio: silent device (headless run): sounds are mixed in time but not heard");
    }
    // Room for 1024 frames, the largest piece MixSilently() renders at once.
    scratch_.resize(1024 * Mixer::kChannels);
}

AudioSystem::~AudioSystem() {
    if (device_) {
        // Closing waits for a running callback, so the mixer outlives it.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioSystem* AudioSystem::Active() {
    Engine* e = Engine::TryGet();
    return e ? e->Module<AudioSystem>() : nullptr;
}

ListenerPose AudioSystem::CurrentListener() const {
    if (AudioListener* l = AudioListener::Current()) {
        Transform& t = l->GetTransform();
        return {t.Position(), t.Rotation()};
    }
    // Without a listener, sounds are heard from the default pose.
    return {};
}

// For a voice that follows a source, t.volume is only the scale given at the start and the
// source's present volume multiplies it: 0.5 at source volume 0.8 gives 0.4, before the spatial
// gains. Other voices use the values stored when they began.
StereoGains AudioSystem::GainsFor(const Tracked& t, const ListenerPose& listener) const {
    Vector3 position = t.position;
    SpatialSettings spatial = t.spatial;
    float volume = t.volume;
    if (t.followsSource) {
        AudioSource* s = t.source.Get();
        // The source is gone, so the voice is silent until Refresh() stops it.
        if (!s) return {0, 0};
        position = s->GetTransform().Position();
        spatial = {s->spatialBlend, s->minDistance, s->maxDistance};
        volume *= SaneVolume(s->volume);
    }
    StereoGains g = SpatialGains(position, listener, spatial);
    return {g.left * volume, g.right * volume};
}

Mixer::VoiceId AudioSystem::PlayAt(const AudioClip* clip, Vector3 position, float volume,
                                   const SpatialSettings& spatial) {
    if (!clip) return 0;
    Tracked t;
    t.position = position;
    t.volume = SaneVolume(volume);
    t.spatial = spatial;
    // Worked out before Play(), so the voice starts at its proper gains, and kept as the baseline
    // Refresh() compares with.
    t.sent = GainsFor(t, CurrentListener());
    t.id = mixer_.Play(clip, {t.sent.left, t.sent.right, 1.0f, false});
    // A listener that moves while the sound rings on re-aims it.
    if (t.id && spatial.spatialBlend > 0) tracked_.push_back(t);
    return t.id;
}

// Its gains do not depend on the listener, so the voice needs no Tracked record; StopVoice() still
// works with its id.
Mixer::VoiceId AudioSystem::Play2D(const AudioClip* clip, float volume) {
    if (!clip) return 0;
    float v = SaneVolume(volume);
    return mixer_.Play(clip, {v, v, 1.0f, false});
}

Mixer::VoiceId AudioSystem::PlayFromSource(AudioSource& source, const AudioClip* clip, float volumeScale, bool loop) {
    if (!clip) return 0;
    Tracked t;
    t.source.Reset(&source);
    t.followsSource = true;
    t.volume = SaneVolume(volumeScale);
    t.sent = GainsFor(t, CurrentListener());
    // The same unmodified value goes to the mixer, so Refresh() sends an update only once the
    // source's pitch changes.
    t.sentPitch = source.pitch;
    t.id = mixer_.Play(clip, {t.sent.left, t.sent.right, source.pitch, loop});
    if (t.id) tracked_.push_back(t);
    return t.id;
}

void AudioSystem::StopVoice(Mixer::VoiceId id) {
    if (!id) return;
    mixer_.Stop(id);
    // Voices that were not tracked simply match nothing here.
    tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(), [id](const Tracked& t) { return t.id == id; }),
                   tracked_.end());
}

// Drops finished voices by moving the surviving records forward in place: if the first of three
// has ended, the others move to slots 0 and 1 and the list shrinks to two.
void AudioSystem::Refresh() {
    ListenerPose listener = CurrentListener();
    size_t keep = 0;
    for (size_t i = 0; i < tracked_.size(); ++i) {
        Tracked& t = tracked_[i];
        if (!mixer_.IsPlaying(t.id)) continue;
        // A looping voice would otherwise play on with nobody left to stop it.
        if (t.followsSource && !t.source) {
            mixer_.Stop(t.id);
            continue;
        }
        StereoGains g = GainsFor(t, listener);
        float pitch = t.followsSource ? t.source->pitch : 1.0f;
        // Compared with the values last sent, not last computed, so slow drift adds up: after two
        // steps of 0.00006 the difference passes 0.0001 and is sent.
        if (std::fabs(g.left - t.sent.left) > 1e-4f || std::fabs(g.right - t.sent.right) > 1e-4f ||
            pitch != t.sentPitch) {
            mixer_.Update(t.id, g.left, g.right, pitch);
            t.sent = g;
            t.sentPitch = pitch;
        }
        tracked_[keep++] = t;
    }
    tracked_.resize(keep);
}

void AudioSystem::MixSilently(int frames) {
    while (frames > 0) {
        // 2500 frames are rendered as 1024, 1024 and 452.
        int n = std::min(frames, static_cast<int>(scratch_.size() / Mixer::kChannels));
        mixer_.Render(scratch_.data(), n);
        if (capturing_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.begin() + n * Mixer::kChannels);
        frames -= n;
    }
}

void AudioSystem::EndFrame() {
    // Comes before the silent mixing, so this frame's sound uses this frame's positions and
    // volumes.
    Refresh();
    if (!IsSilent()) return;
    Engine* e = Engine::TryGet();
    if (!e) return;
    // Sounds keep real time: a paused game (time scale 0) still plays its clicks.
    pendingFrames_ += static_cast<double>(e->UnscaledDeltaTime()) * Mixer::kSampleRate;
    // The fraction is carried over, or the sound would fall behind: at 1/256 s per frame and 48
    // kHz, 187.5 frames are due, mixed as 187 and then 188.
    int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    MixSilently(frames);
}

std::vector<float> AudioSystem::RenderSilent(int frames) {
    // With a device open the callback does the rendering, and a second reader would take sound
    // away from it.
    if (!IsSilent() || frames <= 0) return {};
    std::vector<float> out(static_cast<size_t>(frames) * Mixer::kChannels);
    // This moves the voices on in addition to what EndFrame() mixes, and is not added to a
    // capture.
    mixer_.Render(out.data(), frames);
    return out;
}

void AudioSystem::StartCapture() {
    capture_.clear();
    // With an output device nothing is recorded, and TakeCapture() returns an empty vector.
    capturing_ = IsSilent();
}

std::vector<float> AudioSystem::TakeCapture() {
    capturing_ = false;
    return std::move(capture_);
}
