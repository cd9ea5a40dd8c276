#pragma once
// The tools' icons, drawn in code: sprites "sprites/tools/remover" and
// "sprites/tools/freeze" over textures "textures/tools/remover" and
// "textures/tools/freeze" (96 x 96, transparent around the badge).
class AssetStore;

void RegisterToolIcons(AssetStore& store);
