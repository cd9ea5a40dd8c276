/*
 * Turns text into textured quads using glyph atlases baked once per pixel size and weight. Get
 * returns a cached atlas, or bakes one from the font file and falls back to a built-in bitmap font
 * when that fails. LayoutText decodes UTF-8, breaks lines and places each glyph; DrawText clips
 * the quads and hands them to the overlay. A layout holds texture coordinates of the atlas it was
 * made with, so both steps need the same font. The cache owns the atlases, and clearing it ends
 * every reference Get has returned.
 */
#include "Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "platform/log/Log.h"
#include "platform/render/Overlay2D.h"
#include "platform/scene/ProcessState.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace {
// The baked code points, both ends included: 224 glyphs from the space to U+00FF. Glyph indexes
// are offsets from kFirst.
constexpr uint32_t kFirst = 32, kLast = 255;
const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct FontState {
    std::filesystem::path regular = kRegular, bold = kBold;
    std::map<std::pair<int, bool>, std::unique_ptr<FontAtlas>> atlases;
    std::map<std::string, std::vector<unsigned char>> files;  // file contents by path ("" entry: missing)
};
FontState& State() {
    static FontState s;
    // A static initialiser runs once, so the reset is registered on first use and not again.
    // Running it drops the atlases and file contents and restores the default paths.
    static const bool reset = ProcessState::AddReset("ui.fonts", [] { State() = FontState(); });
    (void)reset;
    return s;
}

// A missing file is stored as an empty entry, so the disk is tried and the warning logged once,
// not for every size. The returned pointer stays good as further files are added, because map
// entries do not move; clearing the cache ends it.
const std::vector<unsigned char>* ReadFontFile(const std::filesystem::path& file) {
    auto& files = State().files;
    auto it = files.find(file.string());
    if (it == files.end()) {
        std::vector<unsigned char> data;
        std::ifstream in(file, std::ios::binary);
        if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data.empty())
            Log::Warning("ui: font file " + file.string() +
                         " is missing or empty (the fonts-dejavu-core package provides it); text uses the built-in "
                         "bitmap font");
        it = files.emplace(file.string(), std::move(data)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}
}  // namespace

FontAtlas& FontAtlas::Get(int pixelSize, bool bold) {
    // Clamped before the key is made, so sizes 1 and 4 share one atlas.
    pixelSize = std::clamp(pixelSize, 4, 256);
    auto key = std::make_pair(pixelSize, bold);
    auto& atlases = State().atlases;
    auto it = atlases.find(key);
    if (it != atlases.end()) return *it->second;
    std::unique_ptr<FontAtlas> a(new FontAtlas());
    const auto* data = ReadFontFile(bold ? State().bold : State().regular);
    // The fallback is cached under the same key, so a font that failed is not tried again for this
    // size and weight until the cache is cleared.
    if (!data || !a->BakeTrueType(*data, pixelSize)) a->BakeFallback(pixelSize);
    FontAtlas& ref = *a;
    atlases[key] = std::move(a);
    return ref;
}

void FontAtlas::SetFontFiles(std::filesystem::path regular, std::filesystem::path bold) {
    State().regular = std::move(regular);
    State().bold = std::move(bold);
    // Atlases are keyed by size and weight, not by path; without this, sizes already baked would
    // keep the old font.
    ClearCache();
}

void FontAtlas::ClearCache() {
    State().atlases.clear();
    State().files.clear();
}

const GlyphInfo& FontAtlas::Glyph(uint32_t cp) const {
    // The question mark is itself in the baked range, so the index below is always valid.
    if (cp < kFirst || cp > kLast) cp = '?';
    return glyphs_[cp - kFirst];
}

// Every failure returns before a member is changed, so BakeFallback can then fill the same object.
bool FontAtlas::BakeTrueType(const std::vector<unsigned char>& file, int pixelSize) {
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
        Log::Warning("ui: the font file is not a TrueType font; text uses the built-in bitmap font");
        return false;
    }
    const int count = kLast - kFirst + 1;
    std::vector<stbtt_bakedchar> baked(count);
    // Grow the atlas until every glyph fits.
    int side = 128;
    std::vector<unsigned char> bitmap;
    for (;; side *= 2) {
        bitmap.assign(static_cast<size_t>(side) * side, 0);
        int r = stbtt_BakeFontBitmap(file.data(), 0, static_cast<float>(pixelSize), bitmap.data(), side, side,
                                     kFirst, count, baked.data());
        // The baker returns a positive number only when all the glyphs fitted; otherwise the side
        // doubles from 128 and the bake starts over, giving up after 4096.
        if (r > 0) break;
        if (side >= 4096) return false;
    }
    float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    descent_ = desc * scale;
    // The descent is negative, so subtracting it adds the part below the baseline. The scale maps
    // ascent minus descent to the pixel size, so a 20 pixel font has lines of 20 plus its scaled
    // gap.
    lineHeight_ = (asc - desc + gap) * scale;
    glyphs_.resize(count);
    for (int i = 0; i < count; ++i) {
        const stbtt_bakedchar& b = baked[i];
        GlyphInfo& g = glyphs_[i];
        // Offsets from the pen on the baseline with y pointing down, so the top is negative for a
        // glyph that rises above it. The box has the same size as its atlas cell, one texel per
        // pixel.
        g.x0 = b.xoff;
        g.y0 = b.yoff;
        g.x1 = b.xoff + (b.x1 - b.x0);
        g.y1 = b.yoff + (b.y1 - b.y0);
        g.uv = Rect(float(b.x0) / side, float(b.y0) / side, float(b.x1 - b.x0) / side, float(b.y1 - b.y0) / side);
        g.advance = b.xadvance;
    }
    // White glyphs whose alpha is the coverage, so the colour tints them.
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < bitmap.size(); ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = bitmap[i];
    }
    texture_.Resize(side, side);
    texture_.SetPixels(std::move(rgba));
    texture_.filter = TextureFilter::Linear;
    pixelSize_ = pixelSize;
    fallback_ = false;
    return true;
}

// The built-in font: stb's line-segment glyphs (about 6 x 12 units each)
// rasterised once into cells, scaled by a whole factor near the asked size.
void FontAtlas::BakeFallback(int pixelSize) {
    // Size 16 gives 1 and size 20 gives 2; size 4 would round to 0 and is raised to 1. Glyphs
    // therefore match the asked size only roughly.
    int k = std::max(1, static_cast<int>(std::lround(pixelSize / 12.0)));
    const int cellW = 8 * k, cellH = 12 * k, perRow = 16;
    const int count = kLast - kFirst + 1;
    int rows = (count + perRow - 1) / perRow;
    int w = cellW * perRow, h = cellH * rows;
    texture_.Resize(w, h, Color(1, 1, 1, 0));
    texture_.filter = TextureFilter::Nearest;
    glyphs_.assign(count, {});
    std::vector<uint8_t>& px = texture_.MutablePixels();
    std::vector<char> buffer(64 * 200);
    for (uint32_t cp = kFirst; cp <= kLast; ++cp) {
        int i = static_cast<int>(cp - kFirst);
        int cx = (i % perRow) * cellW, cy = (i / perRow) * cellH;
        // Characters above 126 are drawn as question marks, but still get their own cell so that
        // the table covers the same range as a baked font.
        char text[2] = {static_cast<char>(cp <= 126 ? cp : '?'), 0};
        int quads = stb_easy_font_print(0, 0, text, nullptr, buffer.data(), static_cast<int>(buffer.size()));
        for (int q = 0; q < quads; ++q) {
            // Each quad is four vertices of 16 bytes, so corners 0 and 2, which lie opposite each
            // other, start at bytes 0 and 32 of its 64.
            const float* v0 = reinterpret_cast<const float*>(&buffer[q * 64]);
            const float* v2 = reinterpret_cast<const float*>(&buffer[q * 64 + 32]);
            int x0 = static_cast<int>(v0[0] * k), y0 = static_cast<int>(v0[1] * k);
            int x1 = static_cast<int>(v2[0] * k), y1 = static_cast<int>(v2[1] * k);
            // Cut to the cell, so that a stroke cannot spill into a neighbouring glyph.
            for (int y = std::max(0, y0); y < std::min(cellH, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(cellW, x1); ++x)
                    px[(static_cast<size_t>(cy + y) * w + cx + x) * 4 + 3] = 255;
        }
        GlyphInfo& g = glyphs_[i];
        float adv = static_cast<float>(stb_easy_font_width(text) * k);
        // The glyphs stand on row 7 of their 12-unit cell.
        g.x0 = 0;
        g.y0 = -7.0f * k;
        g.x1 = static_cast<float>(cellW);
        g.y1 = 5.0f * k;
        g.uv = Rect(float(cx) / w, float(cy) / h, float(cellW) / w, float(cellH) / h);
        g.advance = cp == ' ' ? 4.0f * k : adv;
    }
    // Ascent and descent together make the 12-unit cell: at k = 2 lines are 24 pixels high with
    // the baseline 16 below the top.
    ascent_ = 8.0f * k;
    descent_ = -4.0f * k;
    lineHeight_ = 12.0f * k;
    pixelSize_ = pixelSize;
    fallback_ = true;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, an invalid lead byte or a sequence cut off by the end of the
        // text gives one question mark and moves on a single byte. The cut-off pair E2 82 thus
        // yields two.
        if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0) || (n > 0 && i + n > s.size() - 1)) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: for C3 A9 it leaves 3, and the loop
        // then makes 3 * 64 + 0x29 = 0xE9.
        uint32_t cp = n == 0 ? c : (c & (0x3F >> n));
        bool bad = false;
        for (int j = 1; j <= n; ++j) {
            unsigned char d = static_cast<unsigned char>(s[i + j]);
            if ((d >> 6) != 2) bad = true;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(bad ? '?' : cp);
        i += bad ? 1 : n + 1;
    }
    return out;
}

TextLayout LayoutText(FontAtlas& font, std::string_view text, const Rect& box, TextAnchor anchor, bool wordWrap) {
    std::vector<uint32_t> cps = DecodeUtf8(text);
    // Break into lines of codepoints.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0.0f);
    auto width = [&](const std::vector<uint32_t>& l) {
        float w = 0;
        for (uint32_t c : l) w += font.Advance(c);
        return w;
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t c = cps[i];
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        if (c == '\r') continue;
        auto& line = lines.back();
        // Lines break only where a word follows a space, so a word wider than the box runs over
        // its edge. A box without width turns wrapping off.
        if (wordWrap && c != ' ' && box.width > 0 && !line.empty()) {
            // At the start of a word, move it down if the whole word does not fit.
            bool wordStart = line.back() == ' ';
            if (wordStart) {
                float wordW = 0;
                for (size_t j = i; j < cps.size() && cps[j] != ' ' && cps[j] != '\n'; ++j) wordW += font.Advance(cps[j]);
                float lineW = width(line);
                float trimmed = lineW;
                for (size_t j = line.size(); j > 0 && line[j - 1] == ' '; --j) trimmed -= font.Advance(' ');
                // With a box of 100, a line of 70 including its space and a word of 40, the word
                // moves down. A line holding only spaces is not broken, which would leave a blank
                // line. Trailing spaces are removed first so they don't shift centred or
                // right-aligned text.
                if (lineW + wordW > box.width && trimmed > 0) {
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    lines.emplace_back();
                }
            }
        }
        // Goes through lines.back() because adding a line above may have moved the storage that
        // `line` refers to.
        lines.back().push_back(c);
    }
    TextLayout out;
    out.lines = static_cast<int>(lines.size());
    float lineH = font.LineHeight();
    // There is always at least one line, so empty text still measures one line high.
    out.height = lineH * lines.size();
    // Anchors count row by row in threes: 5 is row 1, column 2, the right side of the middle row.
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float top = box.y;
    if (row == 1) top = box.y + (box.height - out.height) / 2;
    if (row == 2) top = box.yMax() - out.height;
    for (size_t li = 0; li < lines.size(); ++li) {
        float w = width(lines[li]);
        out.width = std::max(out.width, w);
        float x = box.x;
        if (col == 1) x = box.x + (box.width - w) / 2;
        if (col == 2) x = box.xMax() - w;
        // Whole pixels keep the glyphs crisp.
        x = std::round(x);
        // Computed from the line's index, so rounding errors don't build up from line to line.
        float baseline = std::round(top + lineH * li + font.Ascent());
        for (uint32_t c : lines[li]) {
            const GlyphInfo& g = font.Glyph(c);
            // Spaces and empty glyphs add no quad but still move the pen.
            if (c != ' ' && g.x1 > g.x0)
                out.quads.push_back({Rect(x + g.x0, baseline + g.y0, g.x1 - g.x0, g.y1 - g.y0), g.uv});
            x += g.advance;
        }
    }
    return out;
}

void DrawText(FontAtlas& font, const TextLayout& layout, Color c, const Rect& clip) {
    if (c.a <= 0) return;
    for (const TextQuad& q : layout.quads) {
        Rect r = q.rect, uv = q.uv;
        // A clip rectangle without width means no clipping, not that everything is hidden.
        if (clip.width > 0) {
            float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
            float x1 = std::min(r.xMax(), clip.xMax()), y1 = std::min(r.yMax(), clip.yMax());
            if (x1 <= x0 || y1 <= y0) continue;
            // The texture area is cut in the same proportion as the quad: for a glyph 10 wide
            // whose first 4 pixels are clipped, it starts 40% in and keeps 60% of its width, so
            // the visible part is not squeezed.
            uv = Rect(uv.x + (x0 - r.x) / r.width * uv.width, uv.y + (y0 - r.y) / r.height * uv.height,
                      (x1 - x0) / r.width * uv.width, (y1 - y0) / r.height * uv.height);
            r = Rect(x0, y0, x1 - x0, y1 - y0);
        }
        OverlayQuad o;
        o.rect = r;
        o.uv = uv;
        // Held by pointer, so the atlas must stay in the cache while the quad is in use.
        o.texture = &font.AtlasTexture();
        o.color = c;
        Overlay2D::Add(o);
    }
}
