#pragma once
// The game's surface textures, made in code: ids "textures/gen/<name>" with
// the names wood, planks, metal, brick, concrete, ground, hazard, barrel,
// mine, glass and crate; and the tools' icons (spawner/ToolIcons.h).
class AssetStore;

void RegisterContentTextures(AssetStore& store);
