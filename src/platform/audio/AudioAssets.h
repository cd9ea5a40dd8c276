#pragma once
// Teaches an asset store where sounds come from: "builtin/sound/<name>" is
// synthesised by the sound bank, and an id with a ".wav" file under assets/
// loads that file (16-bit PCM, mono or stereo, 48 kHz; another rate is a
// content error naming the file). The audio system does this for the
// running engine; call it yourself for a store without one.
class AssetStore;

void RegisterAudioAssets(AssetStore& store);
