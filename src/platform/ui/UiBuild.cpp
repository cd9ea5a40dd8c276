/*
 * Creates scene objects, or extends a given one, by adding components and setting their fields,
 * and returns the result for further changes. Box and Text make children laid out in the parent's
 * rectangle, so a panel is built from the outside in.
 */
#include "platform/ui/UiBuild.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace ui_build {

SceneObject* Box(SceneObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                 Vector2 size, Vector2 pivot) {
    SceneObject* o = Engine::Get().CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    // Added to the anchor span: anchors 0 and 1 with a size of -20 leave the box 20 units smaller
    // than its parent.
    r->sizeDelta = size;
    return o;
}

Image* Fill(SceneObject* o, Color c) {
    auto* i = o->AddComponent<Image>();
    i->color = c;
    return i;
}

Label* Text(SceneObject* parent, const std::string& text, int size, Color c, TextAnchor align, bool bold, int minSize) {
    SceneObject* o = Engine::Get().CreateObject("Text", parent);
    o->AddComponent<UiRect>()->Stretch();
    auto* l = o->AddComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = c;
    l->alignment = align;
    l->bold = bold;
    l->bestFit = true;
    l->minSize = minSize;
    // Raycast skips the label, so a press on the text reaches the graphic behind it.
    l->raycastTarget = false;
    return l;
}

}  // namespace ui_build
