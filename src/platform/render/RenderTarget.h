#pragma once
// An offscreen picture a camera can render into: RGBA8 colour of a given
// size, with a depth buffer unless told otherwise. The owner keeps it alive
// while a camera points at it; GPU storage is made on first use.
#include <cstdint>

class Texture;

class RenderTarget {
public:
    RenderTarget(int width, int height, bool depth = true);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasDepth() const { return depth_; }

    // Copies the rendered pixels into `out` (resized to the target, row 0 at
    // the top). Without a GPU (headless) or before anything was rendered the
    // picture is transparent black and the call returns false.
    bool ReadPixels(Texture& out) const;

    // Renderer-owned GPU names.
    uint32_t gpuFramebuffer = 0, gpuColor = 0, gpuDepth = 0;
    bool rendered = false;

private:
    int width_, height_;
    bool depth_;
};
