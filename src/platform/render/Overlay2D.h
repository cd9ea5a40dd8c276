#pragma once
// The 2D overlay drawn over the 3D frame: UI widgets, then the
// immediate-mode pass. Anyone may add quads during a frame; the renderer
// draws them in the order added, with alpha blending, and clears the list
// after the frame. Headless runs clear it without drawing. A quad does not
// keep its texture alive: a texture destroyed before the overlay is drawn
// (its component went away this frame) takes its queued quads with it.
// Coordinates are screen pixels with the origin at the top-left corner.
#include <vector>

#include "platform/math/Math.h"

class Texture;

struct OverlayQuad {
    Rect rect;                     // pixels, top-left origin
    Rect uv{0, 0, 1, 1};           // texture coordinates, v = 0 at the top of the texture
    Color color = Color::white();  // multiplies the texture (or is the colour when there is none)
    Texture* texture = nullptr;
    Rect clip{0, 0, 0, 0};         // scissor in pixels; width 0 means none
    float rotationDegrees = 0;     // about the rectangle's centre, clockwise on screen
};

class Overlay2D {
public:
    static void Add(const OverlayQuad& q);
    static const std::vector<OverlayQuad>& Quads();
    static void Clear();
    // Drops the queued quads that draw `texture` (the texture is being destroyed).
    static void Forget(const Texture* texture);
};
