/*
 * Ties three name strings to their C++ classes in one call, two as components and the clip as an
 * asset.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Types.h"

void RegisterAudioTypes() {
    Types::RegisterComponent<AudioSource>("AudioSource");
    Types::RegisterComponent<AudioListener>("AudioListener");
    Types::RegisterAsset<AudioClip>("AudioClip");
}
