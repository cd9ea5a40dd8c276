/*
 * Turns immediate-mode calls into overlay quads, multiplying each colour by the pass-wide one and
 * counting the quads as it goes.
 */
#include "Gui.h"

#include "platform/render/Overlay2D.h"
#include "platform/render/Screen.h"

float Gui::ScreenWidth() const { return static_cast<float>(Screen::Width()); }
float Gui::ScreenHeight() const { return static_cast<float>(Screen::Height()); }

void Gui::DrawTexture(const Rect& r, Texture* texture, Color tint) {
    OverlayQuad q;
    q.rect = r;
    q.texture = texture;
    q.color = tint * color;
    // Returning here keeps invisible quads out of both the overlay and the count.
    if (q.color.a <= 0 || r.width <= 0 || r.height <= 0) return;
    Overlay2D::Add(q);
    ++quads_;
}

void Gui::Label(const Rect& r, std::string_view text, const GuiStyle& style) {
    if (text.empty()) return;
    FontAtlas& font = FontAtlas::Get(style.fontSize, style.bold);
    TextLayout l = LayoutText(font, text, r, style.alignment, style.wordWrap);
    Color c = style.color * color;
    if (c.a <= 0) return;
    DrawText(font, l, c, Rect());
    // Counts the quads of the layout, so one label usually adds several.
    quads_ += static_cast<int>(l.quads.size());
}
