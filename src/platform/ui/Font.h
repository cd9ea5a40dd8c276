#pragma once
// Fonts for labels and the immediate-mode pass: DejaVu Sans (regular and
// bold) baked with stb_truetype into one glyph atlas texture per pixel size.
// When a font file is missing, a warning says so once and a small built-in
// bitmap font (scaled in whole steps) takes its place; text never fails.
// Characters are Latin-1 (UTF-8 input); others draw as '?'.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Texture.h"

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

struct GlyphInfo {
    // Box relative to the pen on the baseline, pixels, y down.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Rect uv;
    float advance = 0;
};

class FontAtlas {
public:
    // The atlas for a pixel size (clamped to 4..256), baked on first use and
    // kept for the run.
    static FontAtlas& Get(int pixelSize, bool bold = false);
    // Font files used from now on (tests point them elsewhere); clears the
    // cache. ResetProcessState() goes back to the default files.
    static void SetFontFiles(std::filesystem::path regular, std::filesystem::path bold);
    static void ClearCache();

    bool IsFallback() const { return fallback_; }
    int PixelSize() const { return pixelSize_; }
    Texture& AtlasTexture() { return texture_; }
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }  // negative: below the baseline
    float LineHeight() const { return lineHeight_; }
    const GlyphInfo& Glyph(uint32_t codepoint) const;
    float Advance(uint32_t codepoint) const { return Glyph(codepoint).advance; }

private:
    FontAtlas() = default;
    bool BakeTrueType(const std::vector<unsigned char>& file, int pixelSize);
    void BakeFallback(int pixelSize);
    bool fallback_ = false;
    int pixelSize_ = 0;
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
    std::vector<GlyphInfo> glyphs_;  // codepoints 32..255
    Texture texture_;
};

struct TextQuad {
    Rect rect;  // pixels, top-left origin
    Rect uv;
};

struct TextLayout {
    std::vector<TextQuad> quads;
    float width = 0, height = 0;  // of the laid-out block
    int lines = 0;
};

// Decodes UTF-8 to codepoints (bad bytes read as '?').
std::vector<uint32_t> DecodeUtf8(std::string_view text);
// Lays text out in a box: lines broken at '\n' and, with wordWrap, at spaces
// before they would pass the box's width; aligned by `anchor`. Quads may
// fall outside the box (overflow is not cut).
TextLayout LayoutText(FontAtlas& font, std::string_view text, const Rect& box, TextAnchor anchor, bool wordWrap);
// Adds the text's quads to the overlay in colour `c`, clipped to `clip`.
void DrawText(FontAtlas& font, const TextLayout& layout, Color c, const Rect& clip);
