#pragma once
// A canvas: the root of a tree of widgets drawn over the 3D frame. It covers
// the whole screen. Its scale factor maps canvas units to pixels, so layouts
// authored for one resolution fit other screens and densities:
//   ConstantPixelSize    scaleFactor as set
//   ScaleWithScreenSize  blends the width and height ratios to the reference
//                        resolution (match 0 = width, 1 = height), geometrically
//   ConstantPhysicalSize screen dpi / referenceDpi
// Canvases draw in sortOrder (higher on top; equal orders in the order they
// were enabled).
// A canvas below another canvas with overrideSorting draws its subtree at its
// own sort order (the open list of a dropdown uses this to draw on top).
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float referenceDpi = 96;
    int sortOrder = 0;
    bool overrideSorting = false;

    void VisitFields(FieldVisitor& v) override;

    // Pixels per canvas unit now (of the root canvas for a nested one).
    float ScaleFactor() const;
    // The canvas's own rectangle in canvas units: (0, 0, screen / scale).
    Rect CanvasRect() const;
    // True when no ancestor carries a canvas.
    bool IsRoot() const;

    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;
    // Every enabled canvas on an active object, in the order they were enabled.
    static const std::vector<Canvas*>& Active();
};
