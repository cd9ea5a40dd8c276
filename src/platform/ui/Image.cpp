/*
 * Draws a picture, or the filled part of it, as a single overlay quad. Draw fits the picture into
 * the rectangle, takes its pixels from the sprite, else the texture, else plain colour, and for
 * linear fills cuts rectangle and uv together. A partial radial fill is no rectangle, so
 * RadialTexture builds a masked copy on the CPU and keeps it between frames. HitTest uses the same
 * fitted rectangle as Draw, so the margins left by preserveAspect take no hits, while the unfilled
 * part still does.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

Image::Image() = default;
Image::~Image() = default;

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite);
    v("texture", texture);
    v("imageType", type);  // "type" names the component in content
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount_);
    v("preserveAspect", preserveAspect);
}

void Image::SetFillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }

Rect Image::PictureRect(const Rect& r) const {
    if (!preserveAspect) return r;
    float w = 0, h = 0;
    if (sprite && sprite->rect.width > 0) {
        w = sprite->rect.width;
        h = sprite->rect.height;
    } else if (texture && texture->Width() > 0) {
        w = static_cast<float>(texture->Width());
        h = static_cast<float>(texture->Height());
    }
    if (w <= 0 || h <= 0 || r.width <= 0 || r.height <= 0) return r;
    // The smaller ratio keeps both sides inside: a 200 x 100 picture in a 100 x 100 box gets s =
    // 0.5, becomes 100 x 50 and sits 25 pixels down.
    float s = std::min(r.width / w, r.height / h);
    float fw = w * s, fh = h * s;
    return Rect(r.x + (r.width - fw) / 2, r.y + (r.height - fh) / 2, fw, fh);
}

void Image::Draw(const UiDrawState& s) {
    Rect r = PictureRect(s.screen);
    Texture* tex = nullptr;
    Rect uv(0, 0, 1, 1);
    if (sprite && sprite->texture) {
        tex = sprite->texture;
        uv = sprite->UvRect();
    } else if (texture) {
        tex = texture.Get();
    }
    Color c = DrawColor(s.alpha);
    if (type == Type::Simple) {
        AddQuad(r, uv, tex, c, s.clip);
        return;
    }
    // Clamped again because VisitFields exposes fillAmount_ itself, past the clamp in
    // SetFillAmount.
    float f = Mathf::Clamp01(fillAmount_);
    if (f <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            // Rectangle and uv shrink by the same factor, so the picture is uncovered and not
            // squeezed: at f = 0.25 a 200 pixel wide image shows 50 pixels of itself.
            float w = r.width * f, uw = uv.width * f;
            if (fillOrigin == 1)
                AddQuad(Rect(r.xMax() - w, r.y, w, r.height), Rect(uv.x + uv.width - uw, uv.y, uw, uv.height), tex, c,
                        s.clip);
            else
                AddQuad(Rect(r.x, r.y, w, r.height), Rect(uv.x, uv.y, uw, uv.height), tex, c, s.clip);
            break;
        }
        case FillMethod::Vertical: {
            float h = r.height * f, vh = uv.height * f;
            // Screen rows grow downwards and so do texture rows (v = 0 at the top).
            if (fillOrigin == 1)
                AddQuad(Rect(r.x, r.y, r.width, h), Rect(uv.x, uv.y, uv.width, vh), tex, c, s.clip);
            else
                AddQuad(Rect(r.x, r.yMax() - h, r.width, h), Rect(uv.x, uv.y + uv.height - vh, uv.width, vh), tex, c,
                        s.clip);
            break;
        }
        case FillMethod::Radial360:
            // A full gauge needs no mask and draws straight from the source. The masked copy
            // already holds just the sprite's area, hence its uv of 0 to 1.
            if (f >= 1) AddQuad(r, uv, tex, c, s.clip);
            else AddQuad(r, Rect(0, 0, 1, 1), RadialTexture(), c, s.clip);
            break;
    }
}

bool Image::HitTest(Vector2 p, const Rect& r) const {
    Rect pic = PictureRect(r);
    return p.x >= pic.x && p.x <= pic.xMax() && p.y >= pic.y && p.y <= pic.yMax();
}

// The radial gauge is the source picture with the unfilled wedge made
// transparent, rebuilt only when the fill (to 1/256) or the source changes.
Texture* Image::RadialTexture() {
    // This address is only compared, never read through; the sprite's goes before the texture's.
    const void* source = sprite ? static_cast<const void*>(sprite.Get()) : static_cast<const void*>(texture.Get());
    // Steps of 1/256 spare rebuilds while a gauge creeps: 0.5 and 0.501 both round to 128/256.
    float f = std::round(Mathf::Clamp01(fillAmount_) * 256.0f) / 256.0f;
    if (radial_ && f == radialFill_ && source == radialSource_) return radial_.get();
    Texture* src = sprite ? sprite->texture : texture.Get();
    Rect area = sprite ? sprite->rect : Rect(0, 0, src ? float(src->Width()) : 0.0f, src ? float(src->Height()) : 0.0f);
    // The cap of 128 a side bounds the per-pixel loop; larger sources are sampled down and
    // stretched again by the quad.
    int w = src ? std::clamp(static_cast<int>(area.width), 1, 128) : 64;
    int h = src ? std::clamp(static_cast<int>(area.height), 1, 128) : 64;
    if (!radial_) radial_ = std::make_unique<Texture>(w, h);
    if (radial_->Width() != w || radial_->Height() != h) radial_->Resize(w, h);
    std::vector<uint8_t>& px = radial_->MutablePixels();
    const float twoPi = 6.2831853f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Offsets are fractions of each side, so in a picture that is not square the angles
            // stretch with it.
            float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            // Clockwise from the top: 0 straight up, a quarter at the right.
            float a = std::atan2(dx, -dy);
            // atan2 is negative on the left half: straight left gives -pi/2, which becomes three
            // quarters of a turn.
            if (a < 0) a += twoPi;
            bool on = a / twoPi <= f;
            Color c = Color::white();
            if (src && src->Width() > 0) {
                int sx = std::clamp(static_cast<int>(area.x + (x + 0.5f) / w * area.width), 0, src->Width() - 1);
                int sy = std::clamp(static_cast<int>(area.y + (y + 0.5f) / h * area.height), 0, src->Height() - 1);
                c = src->GetPixel(sx, sy);
            }
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255));
            p[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255));
            p[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255));
            p[3] = on ? static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255)) : 0;
        }
    radialFill_ = f;
    radialSource_ = source;
    return radial_.get();
}
