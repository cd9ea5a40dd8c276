#pragma once
// Registers the audio components (AudioSource, AudioListener) and the clip
// asset type by name, for scenes and templates.
void RegisterAudioTypes();
