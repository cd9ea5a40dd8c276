/*
 * Sizes, colours and submits the quads that widgets draw: AddQuad cuts each one to the clip and
 * hands it to the overlay, dropping those that would show nothing.
 */
#include "Graphic.h"

#include <algorithm>

#include "platform/render/Overlay2D.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

Rect Graphic::ScreenRect() const {
    if (UiRect* r = GetComponent<UiRect>()) return r->ScreenRect();
    return UiRect::CanvasToScreen(Owner(), UiRect::ContentRectOf(Owner()));
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * tint;
    // Only alpha takes the group's opacity, so a faded group keeps its hue.
    c.a *= groupAlpha;
    return c;
}

void Graphic::AddQuad(Rect r, Rect uv, Texture* texture, Color c, const Rect& clip) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    // Zero width turns clipping off. When a clip starting at x = 25 cuts a quad spanning 0 to 100,
    // u0 moves a quarter of the way into uv.
    if (clip.width > 0) {
        float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
        float x1 = std::min(r.xMax(), clip.xMax()), y1 = std::min(r.yMax(), clip.yMax());
        if (x1 <= x0 || y1 <= y0) return;
        // Cut the texture coordinates in proportion, so clipped text and
        // images keep their pixels where they were.
        float u0 = uv.x + (x0 - r.x) / r.width * uv.width, u1 = uv.x + (x1 - r.x) / r.width * uv.width;
        float v0 = uv.y + (y0 - r.y) / r.height * uv.height, v1 = uv.y + (y1 - r.y) / r.height * uv.height;
        r = Rect(x0, y0, x1 - x0, y1 - y0);
        uv = Rect(u0, v0, u1 - u0, v1 - v0);
    }
    OverlayQuad q;
    q.rect = r;
    q.uv = uv;
    q.texture = texture;
    q.color = c;
    Overlay2D::Add(q);
}
