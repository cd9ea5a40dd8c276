#pragma once
// A text widget: text in its rectangle with a font size (canvas units, so it
// scales with the canvas), alignment, optional word wrap and bold. With
// bestFit the size shrinks from fontSize down to minSize until the text fits
// the rectangle.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

class Label : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    bool bold = false;
    bool bestFit = false;
    int minSize = 10;

    Label() { color = Color(0.196f, 0.196f, 0.196f, 1); }
    void VisitFields(FieldVisitor& v) override;
    void SetText(std::string t) { text = std::move(t); }
    const std::string& Text() const { return text; }

    void Draw(const UiDrawState& s) override;
    // The pixel size the text is drawn at for a rectangle and canvas scale.
    int DrawnPixelSize(const Rect& screen, float scale) const;
};
