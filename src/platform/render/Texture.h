#pragma once
// A texture: RGBA8 pixels kept on the CPU side (row 0 is the top row) and
// uploaded to the GPU by the renderer when first drawn or after a change.
// Headless runs never upload. Textures are assets and live for the run
// unless a component owns one it made (icons rendered at run time).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Asset.h"

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color::clear());
    // Copies carry the pixels and settings, never the GPU name of the original.
    Texture(const Texture& o) { *this = o; }
    Texture& operator=(const Texture& o);
    Texture(Texture&& o) noexcept { *this = std::move(o); }
    Texture& operator=(Texture&& o) noexcept;
    // Frees the GPU copy when the renderer that made it is still running.
    ~Texture() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizes and fills; bumps the version.
    void Resize(int width, int height, Color fill = Color::clear());
    // RGBA8, width * height * 4 bytes, top row first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& MutablePixels() {
        ++version_;
        return pixels_;
    }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Replaces every pixel; the vector must hold width * height * 4 bytes.
    void SetPixels(std::vector<uint8_t> rgba);

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
    bool mipmaps = false;

    // Changes whenever the pixels change, so the renderer knows to upload again.
    uint64_t Version() const { return version_; }
    // Renderer-owned GPU name (0: not uploaded); the renderer frees it.
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

// A sprite: a sub-rectangle of a texture (in pixels, origin top-left) with a
// pivot in [0, 1] x [0, 1] of that rectangle.
class Sprite : public Asset {
public:
    Sprite() = default;
    Sprite(Texture* texture_, Rect rect_, Vector2 pivot_ = {0.5f, 0.5f}) : texture(texture_), rect(rect_), pivot(pivot_) {}
    Texture* texture = nullptr;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    // Texture coordinates of the rectangle: u and v in [0, 1], v = 0 at the top.
    Rect UvRect() const;
};
