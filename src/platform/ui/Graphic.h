#pragma once
// The base of widgets that draw: a colour, whether pointers can hit it, and
// the tint a selectable (button, toggle, ...) puts over it for hover and
// press. Graphics draw as overlay quads during the UI module's Render phase;
// the final colour is colour x tint x the group opacity above.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Texture;
class UiRect;

struct UiDrawState {
    Rect screen;        // the graphic's rectangle, pixels, top-left origin
    Rect clip;          // width 0: no clip
    float alpha = 1;    // group opacity
    float scale = 1;    // canvas pixels per unit (text sizes scale with it)
};

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Set at run time by the selectable that targets this graphic; not authored.
    Color tint = Color::white();

    void VisitFields(FieldVisitor& v) override {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }

    virtual void Draw(const UiDrawState&) {}
    // Whether a point (pixels, top-left origin) inside the rectangle hits.
    virtual bool HitTest(Vector2 /*screenPoint*/, const Rect& /*screenRect*/) const { return true; }
    // The rectangle on the screen (the object's UiRect, or what it inherits).
    Rect ScreenRect() const;
    Color DrawColor(float groupAlpha) const;

protected:
    // Adds one overlay quad, cut to the clip rectangle (uv cut to match).
    static void AddQuad(Rect r, Rect uv, Texture* texture, Color c, const Rect& clip);
};
