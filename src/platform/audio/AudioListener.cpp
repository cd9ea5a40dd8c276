/*
 * Keeps the enabled listeners in one shared list, oldest first; Current() answers with its front.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<AudioListener*>& EnabledListeners() {
    static std::vector<AudioListener*> list;
    return list;
}
void Remove(AudioListener* l) {
    auto& list = EnabledListeners();
    list.erase(std::remove(list.begin(), list.end(), l), list.end());
}
}  // namespace

AudioListener* AudioListener::Current() { return EnabledListeners().empty() ? nullptr : EnabledListeners().front(); }

void AudioListener::OnEnable() {
    // Removing first prevents a double entry, and a listener enabled again goes to the back.
    Remove(this);
    EnabledListeners().push_back(this);
}

void AudioListener::OnDisable() { Remove(this); }
void AudioListener::OnDestroy() { Remove(this); }
