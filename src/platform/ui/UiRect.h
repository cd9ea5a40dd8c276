#pragma once
// The rectangle of a widget, laid out in its parent's rectangle: anchors
// (fractions of the parent), a pivot (fraction of itself), the pivot's
// offset from the anchor point, and how much bigger than the anchor span it
// is. Units are canvas units (pixels times the canvas's scale factor), with
// y upwards from the bottom-left corner of the canvas.
//
// The parent rectangle is the nearest ancestor's UiRect, or the whole canvas
// when the nearest ancestor that lays out is the canvas itself (objects
// without a UiRect pass their parent's rectangle on). Layout is computed on
// demand from the parent chain; nothing is cached.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Canvas;

class UiRect : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    void VisitFields(FieldVisitor& v) override;

    // The rectangle in canvas units (x, y is the bottom-left corner).
    Rect CanvasRect() const;
    // The rectangle this one takes inside a given parent rectangle (canvas units).
    Rect LayoutIn(const Rect& parent) const;
    // The rectangle on the screen in pixels, top-left origin (for drawing).
    Rect ScreenRect() const;
    float Width() const { return CanvasRect().width; }
    float Height() const { return CanvasRect().height; }
    // Change sizeDelta so the rectangle gets this size, anchors kept.
    void SetWidth(float w);
    void SetHeight(float h);
    // Stretches over the whole parent (anchors 0..1, no offsets).
    void Stretch();
    // True when a screen point (input convention: bottom-left origin, y up) is inside.
    bool ContainsScreenPoint(Vector2 p) const;

    // The canvas rectangle an object's children lay out in.
    static Rect ContentRectOf(const SceneObject& obj);
    // The root canvas above (or on) an object, or null.
    static Canvas* RootCanvasOf(const SceneObject& obj);
    // Converts canvas units of the object's root canvas to screen pixels (top-left origin).
    static Rect CanvasToScreen(const SceneObject& obj, Rect canvasRect);
};
