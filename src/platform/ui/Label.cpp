/*
 * Draws text at a pixel size derived from the canvas scale, shrinking it first when bestFit is on.
 */
#include "Label.h"

#include <cmath>

void Label::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("wordWrap", wordWrap);
    v("bold", bold);
    v("bestFit", bestFit);
    v("minSize", minSize);
}

int Label::DrawnPixelSize(const Rect& screen, float scale) const {
    int size = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    if (!bestFit) return size;
    int smallest = std::max(1, static_cast<int>(std::lround(minSize * scale)));
    // Tries one pixel less each time and stops at the smallest size even if the text still
    // overflows. At scale 1.5, sizes 14 and 10 search from 21 down to 15.
    for (; size > smallest; --size) {
        TextLayout l = LayoutText(FontAtlas::Get(size, bold), text, screen, alignment, wordWrap);
        // With wrapping on, only the height decides.
        if (l.height <= screen.height && (wordWrap || l.width <= screen.width)) break;
    }
    return size;
}

void Label::Draw(const UiDrawState& s) {
    if (text.empty()) return;
    FontAtlas& font = FontAtlas::Get(DrawnPixelSize(s.screen, s.scale), bold);
    TextLayout l = LayoutText(font, text, s.screen, alignment, wordWrap);
    DrawText(font, l, DrawColor(s.alpha), s.clip);
}
