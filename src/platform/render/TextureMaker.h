#pragma once
// Textures made in code, and the PNG files of the assets folder.
#include <filesystem>
#include <string>

#include "platform/render/Texture.h"

class AssetStore;

namespace TextureMaker {
Texture Solid(int width, int height, Color c);
// Squares of `cell` pixels alternating between a and b, a in the top-left.
Texture Checker(int width, int height, int cell, Color a, Color b);
// Smooth value noise in [0, 1] (grey, alpha 1), tiling, the same for a seed.
Texture Noise(int width, int height, float scale = 8.0f, uint32_t seed = 1);
// From `top` in row 0 to `bottom` in the last row.
Texture VerticalGradient(int width, int height, Color top, Color bottom);
// `centre` in the middle fading to `edge` at radius 1 (half the width).
Texture RadialGradient(int width, int height, Color centre, Color edge);
}  // namespace TextureMaker

namespace ImageFile {
// Reads a PNG (or any image stb_image reads) as RGBA8. False with an error
// naming the file when it is missing or not an image.
bool Read(const std::filesystem::path& file, Texture& out, std::string& error);
// Writes RGBA8 pixels as PNG. False with an error naming the file.
bool WritePng(const std::filesystem::path& file, const Texture& image, std::string& error);
// Registers the ".png" loader and the "builtin/texture/" generator (white,
// black, checker, noise, particle: a soft round spot) with the store.
void RegisterLoaders(AssetStore& store);
}  // namespace ImageFile
