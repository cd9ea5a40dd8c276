#pragma once
// The immediate-mode pass: each frame, after the widgets were drawn, every
// enabled component's OnGui(Gui&) runs and may draw textures and labels at
// pixel rectangles (top-left origin). What it draws is on the screen for
// that frame only.
#include <string_view>

#include "platform/math/Math.h"
#include "platform/ui/Font.h"

class Texture;

struct GuiStyle {
    int fontSize = 14;  // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color = Color::white();
    bool wordWrap = false;
    bool bold = false;
};

class Gui {
public:
    float ScreenWidth() const;
    float ScreenHeight() const;
    // Multiplies everything drawn after it is set (alpha fades).
    Color color = Color::white();
    // Draws the whole texture stretched over `r`; null draws plain colour.
    void DrawTexture(const Rect& r, Texture* texture, Color tint = Color::white());
    void Label(const Rect& r, std::string_view text, const GuiStyle& style = {});
    // Quads added by this pass so far.
    int QuadCount() const { return quads_; }

private:
    int quads_ = 0;
};
