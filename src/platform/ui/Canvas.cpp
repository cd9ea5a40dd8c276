/*
 * Tracks the enabled canvases in one shared list and works out how many pixels a canvas unit
 * covers. A nested canvas takes its root's factor, so its own scale fields have no effect.
 * CanvasRect divides the screen size by that factor.
 */
#include "Canvas.h"

#include <cmath>

#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

void Canvas::VisitFields(FieldVisitor& v) {
    v("scaleMode", scaleMode);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("referenceDpi", referenceDpi);
    v("sortOrder", sortOrder);
    v("overrideSorting", overrideSorting);
}

namespace {
std::vector<Canvas*>& ActiveList() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

// Erasing an absent entry does nothing, so this is harmless after OnDisable and leaves no dangling
// pointer without it.
Canvas::~Canvas() { std::erase(ActiveList(), this); }
void Canvas::OnEnable() { ActiveList().push_back(this); }
void Canvas::OnDisable() { std::erase(ActiveList(), this); }
const std::vector<Canvas*>& Canvas::Active() { return ActiveList(); }

bool Canvas::IsRoot() const {
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::ScaleFactor() const {
    if (!IsRoot()) {
        Canvas* root = UiRect::RootCanvasOf(Owner());
        return root ? root->ScaleFactor() : 1.0f;
    }
    float s = 1;
    switch (scaleMode) {
        case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
        case ScaleMode::ScaleWithScreenSize: {
            float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
            float lw = std::log2(Screen::Width() / rw), lh = std::log2(Screen::Height() / rh);
            float m = Mathf::Clamp01(matchWidthOrHeight);
            // Blending the logarithms keeps opposite ratios balanced: 2 and 0.5 at match 0.5 give
            // 1 and -1, so scale 1, not 1.25.
            s = std::pow(2.0f, lw + (lh - lw) * m);
            break;
        }
        case ScaleMode::ConstantPhysicalSize: s = Screen::Dpi() / std::max(1.0f, referenceDpi); break;
    }
    // NaN fails this test too, so CanvasRect never divides by zero.
    return s > 1e-4f ? s : 1e-4f;
}

Rect Canvas::CanvasRect() const {
    float s = ScaleFactor();
    return Rect(0, 0, Screen::Width() / s, Screen::Height() / s);
}
