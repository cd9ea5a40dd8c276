#pragma once
// The tools' icons, drawn in code: sprites "sprites/tools/remover",
// "sprites/tools/freeze" and "sprites/tools/drag" over textures
// "textures/tools/<name>" (96 x 96, transparent around the badge).
class AssetStore;

void RegisterToolIcons(AssetStore& store);
