/*
 * Works out where a widget lies from its anchors, pivot and offset and from its chain of parents.
 * CanvasRect gets the parent's rectangle from ContentRectOf, which calls CanvasRect on the nearest
 * ancestor that lays out, and LayoutIn does the arithmetic of one level. CanvasToScreen then
 * scales the result to pixels and turns y over.
 */
#include "UiRect.h"

#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

void UiRect::VisitFields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
}

Canvas* UiRect::RootCanvasOf(const SceneObject& obj) {
    Canvas* root = nullptr;
    // Goes on after a match, so the topmost canvas wins over a nested one.
    for (const SceneObject* o = &obj; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

Rect UiRect::ContentRectOf(const SceneObject& obj) {
    // A root canvas supplies its own rectangle, even if the object also has a UiRect.
    if (Canvas* c = obj.GetComponent<Canvas>(); c && c->IsRoot()) return c->CanvasRect();
    if (UiRect* r = obj.GetComponent<UiRect>()) return r->CanvasRect();
    if (obj.Parent()) return ContentRectOf(*obj.Parent());
    return Rect(0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}

Rect UiRect::CanvasRect() const {
    const SceneObject& o = Owner();
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->IsRoot()) return c->CanvasRect();
    Rect p = o.Parent() ? ContentRectOf(*o.Parent())
                        : Rect(0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    return LayoutIn(p);
}

Rect UiRect::LayoutIn(const Rect& p) const {
    float minX = p.x + anchorMin.x * p.width, maxX = p.x + anchorMax.x * p.width;
    float minY = p.y + anchorMin.y * p.height, maxY = p.y + anchorMax.y * p.height;
    // In a parent 200 wide at x 0, with anchors and pivot at 0.5, an offset of 10 and a sizeDelta
    // of 100, the pivot lies at 110 and the rectangle spans 60 to 160.
    float w = maxX - minX + sizeDelta.x, h = maxY - minY + sizeDelta.y;
    float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return Rect(px - w * pivot.x, py - h * pivot.y, w, h);
}

Rect UiRect::CanvasToScreen(const SceneObject& obj, Rect r) {
    Canvas* c = RootCanvasOf(obj);
    float s = c ? c->ScaleFactor() : 1.0f;
    float screenH = static_cast<float>(Screen::Height());
    // The top edge becomes the first row: at scale 2 on a screen 1000 high, y 100 and height 50
    // give row 700 and height 100.
    return Rect(r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s);
}

Rect UiRect::ScreenRect() const { return CanvasToScreen(Owner(), CanvasRect()); }

void UiRect::SetWidth(float w) {
    Rect p = Owner().Parent() ? ContentRectOf(*Owner().Parent()) : Rect(0, 0, 0, 0);
    // Solves LayoutIn for sizeDelta: with anchors 0 and 1 in a parent 300 wide, a width of 200
    // needs -100.
    sizeDelta.x = w - (anchorMax.x - anchorMin.x) * p.width;
}

void UiRect::SetHeight(float h) {
    Rect p = Owner().Parent() ? ContentRectOf(*Owner().Parent()) : Rect(0, 0, 0, 0);
    sizeDelta.y = h - (anchorMax.y - anchorMin.y) * p.height;
}

void UiRect::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

bool UiRect::ContainsScreenPoint(Vector2 p) const {
    Rect r = ScreenRect();
    // ScreenRect counts rows from the top and the point from the bottom. Points on the edges count
    // as inside.
    float y = static_cast<float>(Screen::Height()) - p.y;
    return p.x >= r.x && p.x <= r.xMax() && y >= r.y && y <= r.yMax();
}
