#pragma once
// Registers the render module's components (Camera, Light, MeshRenderer,
// SkinnedMeshRenderer, ParticleEffect, LineStrip, Outline, LightningBolt,
// PostEffects) and the Material asset type by class name.
class AssetStore;

void RegisterRenderTypes();
// Registers the built-in meshes and textures ("builtin/mesh/box",
// "builtin/texture/noise", ...) and the ".png" loader with a store.
void RegisterRenderAssets(AssetStore& store);
