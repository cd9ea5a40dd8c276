/*
 * Keeps a pixel buffer in step with its width and height, and turns sprite rectangles into texture
 * coordinates. Every change to the pixels made here raises version_, which tells the renderer that
 * its GPU copy is stale. Access outside the image is ignored on write and reads as clear.
 */
#include "Texture.h"

#include <algorithm>

#include "GpuRelease.h"
#include "platform/render/Overlay2D.h"

namespace {
// Clamps before scaling so the cast cannot wrap, and adds 0.5 to round to nearest: 0.5 becomes
// 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Texture::Texture(int width, int height, Color fill) { Resize(width, height, fill); }

Texture::~Texture() {
    // A quad queued this frame must not draw from freed pixels: its owner is gone, so is the quad.
    Overlay2D::Forget(this);
    GpuRelease::Release(GpuRelease::TextureName, gpuHandle);
}

Texture& Texture::operator=(const Texture& o) {
    if (this == &o) return *this;
    width_ = o.width_;
    height_ = o.height_;
    pixels_ = o.pixels_;
    filter = o.filter;
    wrap = o.wrap;
    mipmaps = o.mipmaps;
    // Raises this texture's own version instead of copying that of o. gpuHandle and gpuVersion
    // stay as they were, so a GPU copy already made for this object counts as out of date.
    ++version_;
    return *this;
}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this == &o) return *this;
    width_ = o.width_;
    height_ = o.height_;
    pixels_ = std::move(o.pixels_);
    filter = o.filter;
    wrap = o.wrap;
    mipmaps = o.mipmaps;
    ++version_;
    return *this;
}

void Texture::Resize(int width, int height, Color fill) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Casting first makes the whole product size_t, so large images do not overflow int.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(c, c + 4, pixels_.begin() + i);
    ++version_;
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
    ++version_;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
    // A buffer of the wrong length is dropped without an error, leaving pixels and version alone;
    // call Resize first to change the dimensions.
    if (rgba.size() != static_cast<size_t>(width_) * height_ * 4) return;
    pixels_ = std::move(rgba);
    ++version_;
}

Rect Sprite::UvRect() const {
    // Without a texture or with an empty one the division below has no meaning, so the full range
    // is returned.
    if (!texture || texture->Width() == 0 || texture->Height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}
