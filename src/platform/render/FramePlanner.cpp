// Works out one camera's picture on the CPU: culling, batching, lights,
// billboards and ribbons. No GPU calls here, so headless runs and the
// benchmark measure the same work the window does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "FramePlan.h"
#include "RenderRegistry.h"
#include "platform/render/Light.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/LineStrip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

ShaderKind ShaderKindOf(const Material* m) {
    if (!m) return ShaderKind::Lit;
    const std::string& s = m->shader;
    if (s == "dissolve") return ShaderKind::Dissolve;
    if (s == "freeze") return ShaderKind::Freeze;
    if (s == "body_dissolve") return ShaderKind::BodyDissolve;
    if (s == "unlit") return ShaderKind::Unlit;
    if (s == "additive") return ShaderKind::Additive;
    if (s == "transparent") return ShaderKind::Transparent;
    return ShaderKind::Lit;
}

namespace {
struct Plane {
    Vector3 n;
    float d;
};

// The six planes of a view-projection matrix, normals pointing inwards.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    auto row = [&](int r) { return Vector4{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Vector4 p[6] = {{r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w}, {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
                    {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w}, {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
                    {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w}, {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w}};
    for (int i = 0; i < 6; ++i) {
        Vector3 n{p[i].x, p[i].y, p[i].z};
        float len = n.Magnitude();
        out[i] = {n / len, p[i].w / len};
    }
}

bool Visible(const Plane planes[6], const Bounds& b) {
    float radius = b.extents.Magnitude();
    for (int i = 0; i < 6; ++i)
        if (Vector3::Dot(planes[i].n, b.center) + planes[i].d < -radius) return false;
    return true;
}

struct BatchKey {
    int shader;
    const Mesh* mesh;
    uint64_t state;
    bool shadows;
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        return std::hash<const void*>()(k.mesh) ^ (k.state * 31) ^ (static_cast<size_t>(k.shader) << 3) ^ k.shadows;
    }
};

float CutOf(const Material& m, ShaderKind k) {
    if (k == ShaderKind::Dissolve) return m.GetFloat("_Dissolve", 0);
    if (k == ShaderKind::BodyDissolve) return m.GetFloat("_cutoff", 0);
    return 0;
}

void Billboard(std::vector<EffectVertex>& out, Vector3 c, Vector3 right, Vector3 up, float size, Color col) {
    Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    EffectVertex a{c - r - u, 0, 1, col}, b{c + r - u, 1, 1, col}, d{c + r + u, 1, 0, col}, e{c - r + u, 0, 0, col};
    out.insert(out.end(), {a, b, d, a, d, e});
}

// A ribbon through points, turned to face the camera.
void Ribbon(std::vector<EffectVertex>& out, const std::vector<Vector3>& pts, Vector3 eye, float width, Color col) {
    if (pts.size() < 2) return;
    auto side = [&](size_t i) {
        Vector3 dir = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        Vector3 s = Vector3::Cross(dir, eye - pts[i]).Normalized();
        return s * (width * 0.5f);
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vector3 s0 = side(i), s1 = side(i + 1);
        float v0 = static_cast<float>(i) / (pts.size() - 1), v1 = static_cast<float>(i + 1) / (pts.size() - 1);
        EffectVertex a{pts[i] - s0, 0, v0, col}, b{pts[i] + s0, 1, v0, col};
        EffectVertex c{pts[i + 1] + s1, 1, v1, col}, d{pts[i + 1] - s1, 0, v1, col};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

bool Seen(const Camera& cam, const Component& c) {
    return cam.cullingMask.Contains(c.Owner().Layer());
}
}  // namespace

namespace FramePlanner {

void Build(Camera& camera, FramePlan& plan) {
    plan.camera = &camera;
    plan.width = camera.PixelWidth();
    plan.height = camera.PixelHeight();
    plan.view = camera.ViewMatrix();
    plan.projection = camera.ProjectionMatrix();
    plan.viewProjection = plan.projection * plan.view;
    const Transform& ct = camera.GetTransform();
    plan.cameraPosition = ct.Position();
    plan.clear = camera.clearFlags;
    plan.background = camera.backgroundColor;
    plan.ambient = AmbientLight::Get();

    // Lights: the first directional light is the sun; it alone casts the shadow.
    for (Light* l : RenderRegistry::Live<Light>()) {
        if (!Seen(camera, *l) && l->type == LightType::Point) continue;
        if (l->type == LightType::Directional) {
            if (!plan.hasSun) {
                plan.hasSun = true;
                plan.sunDirection = l->Direction().Normalized();
                plan.sunColor = l->color * l->intensity;
                plan.sunShadows = l->shadows;
            }
        } else if (static_cast<int>(plan.pointLights.size()) < FramePlan::kMaxPointLights) {
            plan.pointLights.push_back({l->GetTransform().Position(), l->color * l->intensity, std::max(0.01f, l->range)});
        }
    }
    if (plan.sunShadows) {
        // The shadow covers a square around the part of the world in front of the camera.
        const float half = 30.0f;
        Vector3 focus = plan.cameraPosition + ct.Forward() * (half * 0.6f);
        Vector3 dir = plan.sunDirection;
        Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
        Quaternion rot = Quaternion::LookRotation(dir, up);
        Vector3 eye = focus - dir * 80.0f;
        // Snap the eye to texel steps so shadow edges do not crawl as the camera moves.
        float texel = 2 * half / 2048.0f;
        Vector3 local = Quaternion::Inverse(rot) * eye;
        local.x = std::floor(local.x / texel) * texel;
        local.y = std::floor(local.y / texel) * texel;
        eye = rot * local;
        Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, rot, {1, 1, 1}).Inverse();
        plan.shadowViewProjection = Matrix4x4::Ortho(-half, half, -half, half, 1.0f, 200.0f) * view;
    }

    Plane planes[6], shadowPlanes[6];
    FrustumPlanes(plan.viewProjection, planes);
    if (plan.sunShadows) FrustumPlanes(plan.shadowViewProjection, shadowPlanes);

    // Casters are found in the shadow's own box, so something just off screen
    // still shades the ground in view.
    std::unordered_map<BatchKey, size_t, BatchKeyHash> opaqueIndex, blendedIndex, shadowIndex;
    auto add = [&](std::unordered_map<BatchKey, size_t, BatchKeyHash>& index, std::vector<DrawBatch>& list,
                   const BatchKey& key, ShaderKind kind, const Renderer::Piece& p, const Material& mat) {
        auto it = index.find(key);
        if (it == index.end()) {
            DrawBatch b;
            b.shader = kind;
            b.mesh = p.mesh;
            b.material = &mat;
            b.texture = mat.MainTexture();
            list.push_back(std::move(b));
            it = index.emplace(key, list.size() - 1).first;
        }
        list[it->second].instances.push_back({p.world, mat.MainColor(), CutOf(mat, kind)});
    };
    std::vector<Renderer::Piece> pieces;
    static const Material fallback("lit");
    for (Renderer* r : RenderRegistry::Live<Renderer>()) {
        if (!Seen(camera, *r)) continue;
        pieces.clear();
        r->CollectPieces(pieces);
        if (pieces.empty()) continue;
        Bounds bounds = Renderer::BoundsOf(pieces.data(), pieces.size(), {});
        bool inView = Visible(planes, bounds);
        bool casts = plan.sunShadows && r->castShadows && Visible(shadowPlanes, bounds);
        if (!inView && !casts) continue;
        const Material* first = r->DrawnMaterial(0);
        for (const Renderer::Piece& p : pieces) {
            if (p.mesh->indices.empty()) continue;
            const Material* m = r->DrawnMaterial(p.slot);
            if (!m) m = first;
            const Material& mat = m ? *m : fallback;
            ShaderKind kind = ShaderKindOf(&mat);
            bool blended = kind == ShaderKind::Additive || kind == ShaderKind::Transparent;
            if (inView) {
                BatchKey key{static_cast<int>(kind), p.mesh, mat.BatchHash(), false};
                add(blended ? blendedIndex : opaqueIndex, blended ? plan.blended : plan.opaque, key, kind, p, mat);
                plan.instances += 1;
                plan.triangles += p.mesh->TriangleCount();
            }
            if (casts && !blended) {
                // The depth pass only cares about the mesh and whether a cut-off applies.
                bool cut = kind == ShaderKind::Dissolve || kind == ShaderKind::BodyDissolve;
                BatchKey key{cut ? static_cast<int>(kind) : 0, p.mesh, 0, true};
                add(shadowIndex, plan.shadowCasters, key, cut ? kind : ShaderKind::Lit, p, mat);
            }
        }
    }
    std::sort(plan.opaque.begin(), plan.opaque.end(), [](const DrawBatch& a, const DrawBatch& b) {
        if (a.shader != b.shader) return a.shader < b.shader;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.mesh < b.mesh;
    });

    // Billboards face the camera.
    Vector3 right = ct.Right(), up = ct.Up();
    for (ParticleEffect* pe : RenderRegistry::Live<ParticleEffect>()) {
        if (!Seen(camera, *pe)) continue;
        auto& out = pe->additive ? plan.additiveEffects : plan.alphaEffects;
        for (const Particle& p : pe->Particles()) Billboard(out, p.position, right, up, pe->SizeOf(p), pe->ColorOf(p));
        plan.particles += static_cast<int>(pe->Particles().size());
    }
    for (LineStrip* l : RenderRegistry::Live<LineStrip>()) {
        if (!Seen(camera, *l)) continue;
        Ribbon(l->additive ? plan.additiveEffects : plan.alphaEffects, l->WorldPoints(), plan.cameraPosition, l->width,
               l->color);
    }
    for (LightningBolt* b : RenderRegistry::Live<LightningBolt>()) {
        if (!Seen(camera, *b) || b->Points().size() < 2) continue;
        // A wide faint glow under a thin bright core.
        Color glow = b->color;
        glow.a *= 0.35f;
        Ribbon(plan.additiveEffects, b->Points(), plan.cameraPosition, b->width * 3.0f, glow);
        Ribbon(plan.additiveEffects, b->Points(), plan.cameraPosition, b->width,
               Color::Lerp(b->color, Color::white(), 0.6f));
    }

    for (Outline* o : RenderRegistry::Live<Outline>()) {
        if (!Seen(camera, *o)) continue;
        for (Renderer* r : o->Owner().GetComponentsInChildren<Renderer>()) {
            if (!r->IsActiveAndEnabled()) continue;
            pieces.clear();
            r->CollectPieces(pieces);
            for (const auto& p : pieces) plan.outlines.push_back({p.mesh, p.world, o->color, o->width});
        }
    }

    if (auto* post = camera.GetComponent<PostEffects>(); post && post->IsActiveAndEnabled() && post->Active())
        plan.post = post;
}

int DrawCalls(const FramePlan& plan) {
    int n = static_cast<int>(plan.opaque.size() + plan.blended.size() + plan.shadowCasters.size());
    n += plan.alphaEffects.empty() ? 0 : 1;
    n += plan.additiveEffects.empty() ? 0 : 1;
    n += static_cast<int>(plan.outlines.size()) * 2;
    if (plan.post) n += (plan.post->bloom && plan.post->bloomIntensity > 0) ? 6 : 1;
    return n;
}

}  // namespace FramePlanner
