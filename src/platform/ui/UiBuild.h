#pragma once
// Small builders for interface panels made in code: a rectangle placed by
// its anchors, a coloured fill and a line of text that fits its box.
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Label.h"

class SceneObject;
class Image;

namespace ui_build {

// A new child of `parent` with a rectangle anchored between anchorMin and
// anchorMax, offset by `pos` and sized by `size` (canvas units).
SceneObject* Box(SceneObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                 Vector2 size, Vector2 pivot = {0.5f, 0.5f});

// An image of one colour on `o`; it takes pointer events as images do.
Image* Fill(SceneObject* o, Color c);

// A text child stretched over `parent` that shrinks to fit (down to
// `minSize`) and lets pointer events through.
Label* Text(SceneObject* parent, const std::string& text, int size, Color c, TextAnchor align, bool bold = false,
            int minSize = 10);

}  // namespace ui_build
