#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/math/Mathf.h"

namespace {
// Per-sample smoothing factors of one-pole glides (time constants in seconds).
float GlideFactor(float seconds) { return 1.0f - std::exp(-1.0f / (seconds * Mixer::kSampleRate)); }
const float kGainGlide = GlideFactor(0.003f);
// The master volume ramps linearly: from full to nothing in 10 ms.
const float kMasterStep = 1.0f / (0.01f * Mixer::kSampleRate);
// The limiter lets go of gain reduction over about 150 ms.
const float kLimiterRelease = std::exp(-1.0f / (0.15f * Mixer::kSampleRate));
// A stopping voice is freed once its gain has faded below this.
constexpr float kSilentGain = 1e-4f;

float SaneGain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 64.0f) : (g > 0 ? 64.0f : 0.0f); }
float SanePitch(float p) { return std::isfinite(p) ? std::clamp(p, 1.0f / 16.0f, 16.0f) : 1.0f; }
}  // namespace

Mixer::Mixer() { queue_.reserve(256); }

Mixer::VoiceId Mixer::Play(const AudioClip* clip, VoiceParams params) {
    if (!clip || clip->Frames() == 0) return 0;
    params.gainLeft = SaneGain(params.gainLeft);
    params.gainRight = SaneGain(params.gainRight);
    params.pitch = SanePitch(params.pitch);
    std::lock_guard lock(queueMutex_);
    VoiceId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    queue_.push_back({Op::Play, id, clip, params});
    return id;
}

void Mixer::Update(VoiceId id, float gainLeft, float gainRight, float pitch) {
    if (!id) return;
    VoiceParams p{SaneGain(gainLeft), SaneGain(gainRight), SanePitch(pitch), false};
    std::lock_guard lock(queueMutex_);
    queue_.push_back({Op::Update, id, nullptr, p});
}

void Mixer::Stop(VoiceId id) {
    if (!id) return;
    std::lock_guard lock(queueMutex_);
    queue_.push_back({Op::Stop, id, nullptr, {}});
}

void Mixer::StopAll() {
    std::lock_guard lock(queueMutex_);
    queue_.push_back({Op::StopAll, 0, nullptr, {}});
}

bool Mixer::IsPlaying(VoiceId id) const {
    if (!id) return false;
    std::lock_guard lock(queueMutex_);
    // The latest request about this voice decides while it is not yet applied.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
        if (it->op == Op::StopAll) return false;
        if (it->id != id) continue;
        if (it->op == Op::Stop) return false;
        if (it->op == Op::Play) return true;
    }
    for (auto& s : slotIds_)
        if (s.load(std::memory_order_relaxed) == id) return true;
    return false;
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(queueMutex_);
    int n = 0;
    for (auto& s : slotIds_)
        if (s.load(std::memory_order_relaxed)) ++n;
    for (auto& c : queue_)
        if (c.op == Op::Play) ++n;
    return std::min(n, kVoices);
}

void Mixer::SetMasterVolume(float v) {
    masterTarget_.store(std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f, std::memory_order_relaxed);
}

int Mixer::FreeOrStealSlot() {
    int best = -1;
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = voices_[i];
        if (!v.id) return i;
        if (best < 0) {
            best = i;
            continue;
        }
        const Voice& b = voices_[best];
        // A voice already fading out goes first, then the quietest, then the oldest.
        auto rank = [](const Voice& x) { return x.stopping ? -1.0f : std::max(x.targetL, x.targetR); };
        float rv = rank(v), rb = rank(b);
        if (rv < rb || (rv == rb && v.started < b.started)) best = i;
    }
    return best;
}

void Mixer::Apply(const Command& c) {
    switch (c.op) {
    case Op::Play: {
        int slot = FreeOrStealSlot();
        Voice& v = voices_[slot];
        v.id = c.id;
        v.clip = c.clip;
        v.position = 0;
        v.step = c.params.pitch * (static_cast<float>(AudioClip::kSampleRate) / kSampleRate);
        // A new voice starts at its full gain: a glide would blunt its attack.
        v.gainL = v.targetL = c.params.gainLeft;
        v.gainR = v.targetR = c.params.gainRight;
        v.loop = c.params.loop;
        v.stopping = false;
        v.started = startCounter_++;
        slotIds_[slot].store(c.id, std::memory_order_relaxed);
        break;
    }
    case Op::Update:
        for (Voice& v : voices_)
            if (v.id == c.id && !v.stopping) {
                v.targetL = c.params.gainLeft;
                v.targetR = c.params.gainRight;
                v.step = c.params.pitch * (static_cast<float>(AudioClip::kSampleRate) / kSampleRate);
            }
        break;
    case Op::Stop:
        for (int i = 0; i < kVoices; ++i)
            if (voices_[i].id == c.id) {
                voices_[i].stopping = true;
                voices_[i].targetL = voices_[i].targetR = 0;
                slotIds_[i].store(0, std::memory_order_relaxed);
            }
        break;
    case Op::StopAll:
        for (int i = 0; i < kVoices; ++i)
            if (voices_[i].id) {
                voices_[i].stopping = true;
                voices_[i].targetL = voices_[i].targetR = 0;
                slotIds_[i].store(0, std::memory_order_relaxed);
            }
        break;
    }
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const int64_t length = clip.Frames();
    const bool stereo = clip.Channels() == 2;
    const float* data = clip.Samples().data();
    for (int f = 0; f < frames; ++f) {
        if (v.position >= static_cast<double>(length)) {
            if (!v.loop) {
                v.id = 0;
                return;
            }
            v.position = std::fmod(v.position, static_cast<double>(length));
        }
        int64_t i0 = static_cast<int64_t>(v.position);
        float frac = static_cast<float>(v.position - static_cast<double>(i0));
        if (frac == 0.0f && v.step == 1.0f && !stereo && v.gainL == v.targetL && v.gainR == v.targetR) {
            // The common case: a mono clip at its own rate with steady gains
            // is a plain scaled copy, up to the clip's end or the block's.
            const float* src = data + i0;
            const int n = static_cast<int>(std::min<int64_t>(frames - f, length - i0));
            const float gl = v.gainL, gr = v.gainR;
            float* dst = out + 2 * f;
            for (int k = 0; k < n; ++k) {
                float x = std::isfinite(src[k]) ? src[k] : 0.0f;
                dst[2 * k] += x * gl;
                dst[2 * k + 1] += x * gr;
            }
            v.position += n;
            f += n - 1;
            continue;
        }
        int64_t i1 = i0 + 1;
        if (i1 >= length) i1 = v.loop ? 0 : -1;
        float l, r;
        if (stereo) {
            float l0 = data[2 * i0], r0 = data[2 * i0 + 1];
            float l1 = i1 >= 0 ? data[2 * i1] : 0.0f, r1 = i1 >= 0 ? data[2 * i1 + 1] : 0.0f;
            l = l0 + (l1 - l0) * frac;
            r = r0 + (r1 - r0) * frac;
        } else {
            float s0 = data[i0], s1 = i1 >= 0 ? data[i1] : 0.0f;
            l = r = s0 + (s1 - s0) * frac;
        }
        // A broken clip (NaN, infinity) is muted alone, not the whole bus.
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(r)) r = 0;
        v.gainL += (v.targetL - v.gainL) * kGainGlide;
        v.gainR += (v.targetR - v.gainR) * kGainGlide;
        if (std::fabs(v.targetL - v.gainL) < kSilentGain) v.gainL = v.targetL;
        if (std::fabs(v.targetR - v.gainR) < kSilentGain) v.gainR = v.targetR;
        out[2 * f] += l * v.gainL;
        out[2 * f + 1] += r * v.gainR;
        v.position += v.step;
        if (v.stopping && v.gainL == 0.0f && v.gainR == 0.0f) {
            v.id = 0;
            return;
        }
    }
}

void Mixer::Render(float* out, int frames) {
    // With nothing sounding yet there is nothing to click: a new master
    // volume applies at once, even to the voices that start in this block.
    bool wasSounding = false;
    for (const Voice& v : voices_) wasSounding = wasSounding || v.id != 0;
    {
        std::lock_guard lock(queueMutex_);
        for (const Command& c : queue_) Apply(c);
        queue_.clear();  // keeps its capacity: no allocation here
    }
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    const float target = masterTarget_.load(std::memory_order_relaxed);
    if (!wasSounding) master_ = target;
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[i];
        if (!v.id) continue;
        VoiceId id = v.id;
        MixVoice(v, out, frames);
        if (!v.id) {
            // Ended inside this block; a Stop may already have cleared the slot.
            VoiceId expected = id;
            slotIds_[i].compare_exchange_strong(expected, 0, std::memory_order_relaxed);
            v.clip = nullptr;
        }
    }
    for (int f = 0; f < frames; ++f) {
        float& l = out[2 * f];
        float& r = out[2 * f + 1];
        // A broken clip (NaN, infinity) must not poison the bus.
        if (!(std::fabs(l) < 1e9f)) l = 0;
        if (!(std::fabs(r) < 1e9f)) r = 0;
        // Peak limiter: instant attack on the louder channel, slow release, so
        // loud sums are turned down as a whole instead of being clipped.
        float peak = std::max(std::fabs(l), std::fabs(r));
        limiterEnvelope_ = std::max(peak, limiterEnvelope_ * kLimiterRelease);
        float gain = limiterEnvelope_ > kCeiling ? kCeiling / limiterEnvelope_ : 1.0f;
        master_ = Mathf::MoveTowards(master_, target, kMasterStep);
        l = std::clamp(l * gain * master_, -kCeiling, kCeiling);
        r = std::clamp(r * gain * master_, -kCeiling, kCeiling);
    }
}
