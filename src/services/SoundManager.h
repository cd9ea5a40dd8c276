#pragma once
// The shared player of interface sounds: the clip at index `type` of clipList
// played once on the non-positional source, overlapping whatever plays.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

class AudioSource;

class SoundManager : public Component {
public:
    enum class SoundType { Button = 0, SpawnObject = 1, SelectWeapon = 2, syringe = 3 };

    static SoundManager* Instance;
    Ref<AudioSource> m_AudioSource;
    std::vector<AssetRef<AudioClip>> clipList;

    void PlaySound(SoundType type) { PlaySound(static_cast<int>(type)); }
    // A type without a clip plays nothing.
    void PlaySound(int type);

    // The newest manager is the instance; when it goes, the one it replaced
    // (if it still lives) is the instance again.
    void OnCreate() override {
        if (Owner().IsDestroying()) return;
        if (Instance != this) previous_ = Instance;
        Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = previous_.Get();
    }
    void VisitFields(FieldVisitor& v) override;

private:
    Ref<SoundManager> previous_;
};
