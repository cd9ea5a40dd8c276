/*
 * Paints surface textures texel by texel and offers them to the asset store by name. The
 * registered generator picks a painter from the end of the id, and the painter hands Make a
 * function from u and v to a colour. Grain and stains come from Fbm, which layers Noise over the
 * lattice values of Hash. Seeds are fixed and no state is kept, so a name gives the same picture
 * each time.
 */
#include "ContentTextures.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/render/Texture.h"
#include "platform/render/TextureMaker.h"
#include "platform/scene/Assets.h"
#include "spawner/ToolIcons.h"

namespace {
// Smooth tiling value noise in [0, 1].
float Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic makes the overflow here well defined, and negative coordinates simply
    // wrap.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 16 bits, so the result takes 65536 steps from 0 to 1, both ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}
float Noise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Wraps lattice points into 0 to period - 1, negatives too: with period 4, -1 reads 3 and 4
    // reads 0, so opposite edges meet.
    auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    // Smoothstep weights flatten the slope at lattice points and hide the grid: 0.25 becomes about
    // 0.16.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
float Fbm(float u, float v, int period, uint32_t seed) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < 4; ++o) {
        // Frequency and wrap period double together, so each octave still tiles over u and v from
        // 0 to 1: period 4 gives 4, 8, 16 and 32.
        int p = period << o;
        sum += Noise(u * p, v * p, p, seed + o) * amp;
        total += amp;
        amp *= 0.5f;
    }
    // The four weights add up to 0.9375; dividing by that restores the full 0 to 1 range.
    return sum / total;
}
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

Texture Make(int size, const std::function<Color(float u, float v)>& f) {
    Texture t(size, size);
    // Samples at texel centres, so u and v never reach 0 or 1: at size 64 they run from about
    // 0.008 to 0.992.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t.SetPixel(x, y, f((x + 0.5f) / size, (y + 0.5f) / size));
    t.wrap = TextureWrap::Repeat;
    return t;
}

Texture Wood(bool planks) {
    return Make(128, [planks](float u, float v) {
        // Noise runs eight times finer along v than along u, which draws the grain out along u.
        float grain = Fbm(u * 0.5f, v * 4.0f, 2, 11);
        // The sine makes 12 bands across v, and the grain shifts them by up to three bands so they
        // waver.
        float rings = 0.5f + 0.5f * std::sin((v * 24.0f + grain * 6.0f) * Mathf::PI);
        Color light(0.72f, 0.52f, 0.30f), dark(0.50f, 0.33f, 0.17f);
        Color c = Mix(dark, light, rings * 0.6f + grain * 0.4f);
        if (planks) {
            // Four boards across u; darkening both ends of each makes a gap of about 2.5 texels.
            float f = std::fmod(u * 4.0f, 1.0f);
            if (f < 0.04f || f > 0.96f) c = c * 0.45f;  // gaps between boards
        } else {
            // A crate: a darker frame around the face and a diagonal brace.
            float edge = std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v));
            if (edge < 0.09f) c = c * 0.7f;
            // Where the brace crosses the frame both factors apply: 0.7 * 0.8 leaves 0.56 of the
            // brightness.
            if (std::fabs(u - v) < 0.06f) c = c * 0.8f;
        }
        c.a = 1;
        return c;
    });
}

Texture Metal() {
    return Make(128, [](float u, float v) {
        // Scaling v by 0.2 stretches the noise into streaks five times longer along v.
        float n = Fbm(u, v * 0.2f, 4, 23);
        Color c = Mix(Color(0.45f, 0.48f, 0.52f), Color(0.68f, 0.70f, 0.74f), n);
        float edge = std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v));
        if (edge < 0.05f) c = c * 0.6f;
        // Rivets in the four corners: a squared radius of 0.0012 is about 0.035, or 4.4 texels,
        // which stays clear of the dark rim.
        for (float cu : {0.1f, 0.9f})
            for (float cv : {0.1f, 0.9f})
                if ((u - cu) * (u - cu) + (v - cv) * (v - cv) < 0.0012f) c = Color(0.3f, 0.3f, 0.32f);
        c.a = 1;
        return c;
    });
}

Texture Brick() {
    return Make(128, [](float u, float v) {
        float rows = 8, cols = 4;
        float row = std::floor(v * rows);
        // Odd rows move by half a brick, so upright joints don't line up from row to row.
        float uu = u * cols + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
        float fu = uu - std::floor(uu), fv = v * rows - row;
        // A brick is 32 by 16 texels, so the differing limits give joints of equal width, 1.6
        // texels each way.
        bool mortar = fu < 0.05f || fv < 0.1f;
        float n = Fbm(u, v, 4, 5);
        // Hashing the brick's column and row gives one tone to the whole brick.
        float tone = Hash(static_cast<int>(std::floor(uu)), static_cast<int>(row), 9) * 0.25f;
        Color c = mortar ? Color(0.75f, 0.72f, 0.66f) : Color(0.62f + tone, 0.26f + tone * 0.4f, 0.18f);
        return Color(c.r * (0.85f + 0.3f * n), c.g * (0.85f + 0.3f * n), c.b * (0.85f + 0.3f * n), 1);
    });
}

Texture Concrete() {
    return Make(128, [](float u, float v) {
        float n = Fbm(u, v, 4, 31);
        // At 128 texels each one gets its own hash, and roughly 3 in 100 turn into dark specks.
        float speck = Hash(static_cast<int>(u * 128), static_cast<int>(v * 128), 3) > 0.97f ? -0.12f : 0.0f;
        float g = 0.55f + 0.2f * n + speck;
        // Splits the face into two by two slabs with seams one texel wide.
        float seam = std::fmin(std::fmod(u * 2, 1.0f), std::fmod(v * 2, 1.0f));
        if (seam < 0.01f) g *= 0.7f;
        return Color(g, g, g * 0.97f, 1);
    });
}

Texture Ground() {
    return Make(256, [](float u, float v) {
        float n = Fbm(u, v, 8, 41), m = Fbm(u, v, 2, 42);
        Color grass(0.30f, 0.50f, 0.22f), dry(0.48f, 0.52f, 0.28f), dirt(0.45f, 0.36f, 0.24f);
        Color c = Mix(grass, dry, n);
        // The dirt share starts at 0 on the threshold, so patches fade in: m of 0.72 gives 0.4.
        if (m > 0.62f) c = Mix(c, dirt, (m - 0.62f) * 4.0f);
        c.a = 1;
        return c;
    });
}

Texture Hazard() {
    return Make(64, [](float u, float v) {
        // Lines of equal u + v are diagonals, and the 0.5 repeat fits twice into the tile, so
        // stripes continue across its edges.
        bool stripe = std::fmod(u + v, 0.5f) < 0.25f;
        return stripe ? Color(0.95f, 0.78f, 0.1f) : Color(0.1f, 0.1f, 0.1f);
    });
}

Texture Barrel() {
    return Make(128, [](float u, float v) {
        float n = Fbm(u, v, 4, 77);
        Color c = Color(0.78f, 0.12f, 0.08f) * (0.85f + 0.25f * n);
        // Hoops and a warning band.
        float hoop = std::fmin(std::fabs(v - 0.2f), std::fabs(v - 0.8f));
        if (hoop < 0.03f) c = Color(0.35f, 0.08f, 0.06f);
        // The band covers v from 0.42 to 0.58, between the hoops, with eight yellow and black
        // pairs around.
        if (std::fabs(v - 0.5f) < 0.08f) c = std::fmod(u * 8, 1.0f) < 0.5f ? Color(0.95f, 0.8f, 0.1f) : Color(0.1f, 0.1f, 0.1f);
        c.a = 1;
        return c;
    });
}

Texture Mine() {
    return Make(64, [](float u, float v) {
        float n = Fbm(u, v, 4, 13);
        Color c = Color(0.28f, 0.32f, 0.22f) * (0.8f + 0.3f * n);
        float d = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f);
        // Compares squared distance, so 0.01 means a red dot of radius 0.1, or 6.4 texels.
        if (d < 0.01f) c = Color(0.9f, 0.1f, 0.05f);
        c.a = 1;
        return c;
    });
}

Texture Glass() {
    return Make(64, [](float u, float v) {
        float streak = 0.5f + 0.5f * std::sin((u + v) * 12.0f);
        // The streaks vary only the alpha, between 0.25 and 0.40.
        return Color(0.75f, 0.9f, 1.0f, 0.25f + 0.15f * streak);
    });
}
}  // namespace

void RegisterContentTextures(AssetStore& store) {
    store.RegisterGenerator("textures/gen/", [](std::string_view id, std::string& error) -> std::unique_ptr<Asset> {
        // Needs an id that carries the prefix: "textures/gen/brick" leaves "brick", and a bare
        // prefix leaves an empty name that ends in the error below.
        std::string_view name = id.substr(std::string_view("textures/gen/").size());
        Texture t;
        // "wood" and "crate" give the same framed face with a brace; "planks" gives the boards.
        if (name == "wood") t = Wood(false);
        else if (name == "planks") t = Wood(true);
        else if (name == "crate") t = Wood(false);
        else if (name == "metal") t = Metal();
        else if (name == "brick") t = Brick();
        else if (name == "concrete") t = Concrete();
        else if (name == "ground") t = Ground();
        else if (name == "hazard") t = Hazard();
        else if (name == "barrel") t = Barrel();
        else if (name == "mine") t = Mine();
        else if (name == "glass") t = Glass();
        else if (name == "health_bar") t = TextureMaker::Solid(4, 4, Color(0.85f, 0.1f, 0.08f, 1));
        else {
            error = std::string(id) + ": no such game texture";
            return nullptr;
        }
        return std::make_unique<Texture>(std::move(t));
    });
    RegisterToolIcons(store);
}
