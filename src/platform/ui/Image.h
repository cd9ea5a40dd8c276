#pragma once
// An image widget: a sprite (or a whole texture, or plain colour when it has
// neither) stretched over its rectangle. Filled images draw only a part, for
// gauges: horizontally from the left (origin 0) or right (1), vertically from
// the bottom (0) or top (1), or radially clockwise from the top. The fill
// amount is clamped to [0, 1]. preserveAspect fits the sprite inside the
// rectangle without stretching.
#include <memory>

#include "platform/render/Texture.h"
#include "platform/scene/Asset.h"
#include "platform/ui/Graphic.h"

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

    AssetRef<Sprite> sprite;
    AssetRef<Texture> texture;  // used when there is no sprite
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;

    Image();
    ~Image() override;
    void VisitFields(FieldVisitor& v) override;

    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);
    void SetSprite(Sprite* s) { sprite = s; }

    void Draw(const UiDrawState& s) override;
    bool HitTest(Vector2 p, const Rect& r) const override;

    // The rectangle the picture covers inside `r` (preserveAspect applied).
    Rect PictureRect(const Rect& r) const;

private:
    Texture* RadialTexture();
    float fillAmount_ = 1;
    std::unique_ptr<Texture> radial_;
    float radialFill_ = -1;
    const void* radialSource_ = nullptr;
};
