/*
 * Fills textures by formula and moves images between files and Texture objects through the stb
 * libraries. The makers size a texture first and then write it pixel by pixel, so a size of zero
 * or less gives an empty one. RegisterLoaders ties both halves to the asset store: Read serves
 * .png files, and the makers serve the built-in ids. The two stb IMPLEMENTATION macros place the
 * library bodies in this translation unit, and defining them in a second one would clash at link
 * time.
 */
#include "TextureMaker.h"

#include <algorithm>
#include <cmath>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/scene/Assets.h"

namespace TextureMaker {

Texture Solid(int width, int height, Color c) { return Texture(width, height, c); }

Texture Checker(int width, int height, int cell, Color a, Color b) {
    Texture t(width, height);
    // A cell below 1 would make the loop divide by zero or a negative size.
    cell = std::max(1, cell);
    // The parity of the summed cell indices picks the colour: with cell 8, pixel (9, 3) gives 1 +
    // 0 = 1, which is odd, so it gets b.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) t.SetPixel(x, y, ((x / cell + y / cell) % 2 == 0) ? a : b);
    return t;
}

namespace {
// Unsigned arithmetic wraps by definition, so equal inputs give equal results on every run. Only
// 24 bits are kept because a float holds them exactly, and the division then lands in [0, 1].
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
// The slope is zero at t = 0 and t = 1, so neighbouring lattice cells meet without a crease; t =
// 0.25 gives 0.0625 * 2.5 = 0.15625.
float Smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

Texture Noise(int width, int height, float scale, uint32_t seed) {
    Texture t(width, height);
    auto& px = t.MutablePixels();
    // The number of lattice cells across the texture must be whole for the pattern to tile: 8.7 is
    // cut to 8, and values below 1 become 1.
    int period = std::max(1, static_cast<int>(scale));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Two octaves of value noise on a lattice that wraps at the texture's edge.
            float v = 0, amp = 0.65f, total = 0;
            for (int o = 0; o < 2; ++o) {
                // The second octave has twice the cells of the first, for example 8 and then 16.
                int p = period << o;
                // Maps the pixel to lattice units: with width 128 and p = 8, x = 20 gives 1.25, a
                // quarter of the way through cell 1.
                float fx = static_cast<float>(x) / width * p, fy = static_cast<float>(y) / height * p;
                int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                float tx = Smooth(fx - x0), ty = Smooth(fy - y0);
                // Wraps the lattice index so that opposite edges match: with p = 8, the right
                // neighbour of cell 7 is 8, which becomes 0. Adding o to the seed gives each
                // octave its own values.
                auto at = [&](int i, int j) { return Hash(((i % p) + p) % p, ((j % p) + p) % p, seed + o); };
                float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                v += (a + (b - a) * ty) * amp;
                total += amp;
                amp *= 0.5f;
            }
            // The weights 0.65 and 0.325 add up to 0.975, so dividing by the total brings the sum
            // back to [0, 1].
            auto g = static_cast<uint8_t>(std::clamp(v / total, 0.0f, 1.0f) * 255.0f + 0.5f);
            size_t i = (static_cast<size_t>(y) * width + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = g;
            px[i + 3] = 255;
        }
    }
    return t;
}

Texture VerticalGradient(int width, int height, Color top, Color bottom) {
    Texture t(width, height);
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly bottom; a single row would divide by
        // zero, so it takes top.
        Color c = Color::Lerp(top, bottom, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
        for (int x = 0; x < width; ++x) t.SetPixel(x, y, c);
    }
    return t;
}

Texture RadialGradient(int width, int height, Color centre, Color edge) {
    Texture t(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Measures from pixel centres, which keeps the spot symmetric: at width 64 the first
            // and last columns give -0.984 and 0.984.
            float dx = (x + 0.5f) / width * 2 - 1, dy = (y + 0.5f) / height * 2 - 1;
            t.SetPixel(x, y, Color::Lerp(centre, edge, std::sqrt(dx * dx + dy * dy)));
        }
    return t;
}

}  // namespace TextureMaker

namespace ImageFile {

bool Read(const std::filesystem::path& file, Texture& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which the buffer size below relies on. The
    // deleter frees the decoded pixels on both return paths.
    std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load(file.string().c_str(), &w, &h, &n, 4), stbi_image_free);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = file.string() + ": cannot read image (" + (why ? why : "unknown reason") + ")";
        return false;
    }
    // Resize has to come first, since SetPixels ignores a buffer that does not match the current
    // size. A failed read returns before this and leaves out untouched.
    out.Resize(w, h);
    out.SetPixels(std::vector<uint8_t>(data.get(), data.get() + static_cast<size_t>(w) * h * 4));
    return true;
}

bool WritePng(const std::filesystem::path& file, const Texture& image, std::string& error) {
    if (image.Width() <= 0 || image.Height() <= 0) {
        error = file.string() + ": cannot write an empty image";
        return false;
    }
    // The last argument is the distance between rows in bytes; rows are packed, so it is width *
    // 4.
    if (!stbi_write_png(file.string().c_str(), image.Width(), image.Height(), 4, image.Pixels().data(),
                        image.Width() * 4)) {
        error = file.string() + ": cannot write PNG";
        return false;
    }
    return true;
}

void RegisterLoaders(AssetStore& store) {
    store.RegisterLoader(".png", [](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<Asset> {
        auto t = std::make_unique<Texture>();
        if (!Read(file, *t, error)) return nullptr;
        t->mipmaps = true;  // surfaces seen at a slant stay calm in the distance
        return t;
    });
    store.RegisterGenerator("builtin/texture/", [](std::string_view id, std::string& error) -> std::unique_ptr<Asset> {
        std::string_view name = id.substr(std::string_view("builtin/texture/").size());
        Texture t;
        if (name == "white") t = TextureMaker::Solid(4, 4, Color::white());
        else if (name == "black") t = TextureMaker::Solid(4, 4, Color::black());
        else if (name == "checker") t = TextureMaker::Checker(64, 64, 8, Color::white(), Color::grey());
        else if (name == "noise") t = TextureMaker::Noise(128, 128, 8, 7);
        else if (name == "particle") t = TextureMaker::RadialGradient(64, 64, Color::white(), Color(1, 1, 1, 0));
        else {
            error = std::string(id) + ": no such built-in texture (known: white, black, checker, noise, particle)";
            return nullptr;
        }
        // These two are made to tile: the checker has 64 / 8 = 8 cells a side, an even count, so
        // its colours still alternate across the seam.
        if (name == "checker" || name == "noise") {
            t.wrap = TextureWrap::Repeat;
            t.mipmaps = true;
        }
        return std::make_unique<Texture>(std::move(t));
    });
}

}  // namespace ImageFile
