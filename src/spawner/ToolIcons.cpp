#include "ToolIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/render/Texture.h"
#include "platform/scene/Assets.h"

namespace {
constexpr int kSize = 96;

// Coverage of a shape whose signed distance (in pixels, negative inside) is d.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Distance from p to the segment a-b.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + dx * t), py - (ay + dy * t));
}

Color Over(Color top, Color under, float a) {
    return Color(top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a),
                 std::max(under.a, a));
}

// A round badge of `fill` with a white rim and a white mark drawn by `mark`
// (its distance in pixels from the centre-based point).
Texture Badge(Color fill, const std::function<float(float, float)>& mark) {
    Texture t(kSize, kSize);
    const float c = kSize * 0.5f, radius = kSize * 0.46f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float px = x + 0.5f - c, py = y + 0.5f - c;
            float r = std::hypot(px, py);
            float disc = Cover(r - radius);
            Color col = Over(Color(1, 1, 1, 1), fill, Cover(std::fabs(r - radius + 3) - 2.5f));
            col = Over(Color(1, 1, 1, 1), col, Cover(mark(px, py)));
            col.a = disc;
            t.SetPixel(x, y, col);
        }
    return t;
}

Texture Remover() {
    // A bold cross.
    return Badge(Color(0.85f, 0.2f, 0.18f, 1), [](float x, float y) {
        const float e = kSize * 0.22f, w = kSize * 0.065f;
        return std::min(Segment(x, y, -e, -e, e, e), Segment(x, y, -e, e, e, -e)) - w;
    });
}

Texture Freeze() {
    // A snowflake: three strokes through the centre, each with a pair of twigs near both ends.
    return Badge(Color(0.2f, 0.55f, 0.9f, 1), [](float x, float y) {
        const float arm = kSize * 0.3f, w = kSize * 0.035f, twig = kSize * 0.1f;
        float d = 1e9f;
        for (int i = 0; i < 6; ++i) {
            float a = i * 3.14159265f / 3;
            float ux = std::cos(a), uy = std::sin(a);
            d = std::min(d, Segment(x, y, 0, 0, ux * arm, uy * arm));
            float bx = ux * arm * 0.6f, by = uy * arm * 0.6f;
            for (float s : {0.5f, -0.5f}) {
                float ta = a + s * 2.0f;  // about 57 degrees off the arm
                d = std::min(d, Segment(x, y, bx, by, bx + std::cos(ta) * twig, by + std::sin(ta) * twig));
            }
        }
        return d - w;
    });
}

Texture Drag() {
    // A move mark: a cross of strokes, each ending in an arrow head.
    return Badge(Color(0.9f, 0.6f, 0.15f, 1), [](float x, float y) {
        const float arm = kSize * 0.28f, w = kSize * 0.05f, head = kSize * 0.1f;
        float d = std::min(Segment(x, y, -arm, 0, arm, 0), Segment(x, y, 0, -arm, 0, arm));
        for (int i = 0; i < 4; ++i) {
            float ux = i == 0 ? 1.0f : i == 1 ? -1.0f : 0.0f, uy = i == 2 ? 1.0f : i == 3 ? -1.0f : 0.0f;
            float tx = ux * arm, ty = uy * arm;
            d = std::min(d, Segment(x, y, tx, ty, tx - ux * head - uy * head, ty - uy * head + ux * head));
            d = std::min(d, Segment(x, y, tx, ty, tx - ux * head + uy * head, ty - uy * head - ux * head));
        }
        return d - w;
    });
}
}  // namespace

void RegisterToolIcons(AssetStore& store) {
    store.RegisterGenerator("textures/tools/", [](std::string_view id, std::string& error) -> std::unique_ptr<Asset> {
        std::string_view name = id.substr(std::string_view("textures/tools/").size());
        if (name == "remover") return std::make_unique<Texture>(Remover());
        if (name == "freeze") return std::make_unique<Texture>(Freeze());
        if (name == "drag") return std::make_unique<Texture>(Drag());
        error = std::string(id) + ": no such tool icon";
        return nullptr;
    });
    store.RegisterGenerator("sprites/tools/", [&store](std::string_view id, std::string& error) -> std::unique_ptr<Asset> {
        std::string name(id.substr(std::string_view("sprites/tools/").size()));
        Texture* t = store.Load<Texture>("textures/tools/" + name);
        if (!t) {
            error = std::string(id) + ": no such tool icon";
            return nullptr;
        }
        return std::make_unique<Sprite>(t, Rect{0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())});
    });
}
