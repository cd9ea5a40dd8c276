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

// Fills a FramePlan from the live render components, one step at a time. Build empties the plan,
// then records the view, the lights, the meshes, the effects, the outlines and the screen effects.
// The order matters: the shadow and the ribbons need the camera position, and mesh culling needs
// both the view and the shadow matrices. Batches are found through an index in the plan's scratch
// memory, whose entries count only when stamped with the current build number, and emptied batches
// return from spare pools with their memory.
ShaderKind ShaderKindOf(const Material* m) { return m ? m->Shader().Kind() : ShaderKind::Lit; }

// Only spreads the keys over buckets; keys that collide are still told apart by BatchKey's
// equality.
size_t FramePlan::BatchKeyHash::operator()(const BatchKey& k) const {
    return std::hash<const void*>()(k.mesh) ^ (k.state * 31) ^ (static_cast<size_t>(k.shader) << 3) ^ k.shadows;
}

// The size, view matrices, camera vectors, background and ambient are not touched here because
// PlanView overwrites them on every build.
void FramePlan::Reset() {
    camera = nullptr;
    clear = CameraClear::SolidColor;
    // Batches go to the spare list with their instance memory; the next build takes them back.
    std::vector<DrawBatch>* lists[3] = {&opaque, &blended, &shadowCasters};
    for (int i = 0; i < 3; ++i) {
        // Backwards, so the next build takes them back in the order they were made.
        for (auto it = lists[i]->rbegin(); it != lists[i]->rend(); ++it) {
            // Clearing keeps the list's capacity, and the move below carries that buffer into the
            // pool.
            it->instances.clear();
            scratch.spare[i].push_back(std::move(*it));
        }
        lists[i]->clear();
    }
    alphaParticles.clear();
    additiveParticles.clear();
    alphaEffects.clear();
    additiveEffects.clear();
    outlines.clear();
    pointLights.clear();
    hasSun = false;
    sunDirection = {0, -1, 0};
    sunColor = {};
    sunShadows = false;
    shadowViewProjection = {};
    post = nullptr;
    instances = triangles = particles = 0;
    // Makes every slot in the batch index stale without walking it. The number is at least 1
    // during a build, so a newly created slot, stamped 0, does not pass for a current one.
    ++scratch.build;
}

namespace {
// A point x is on the inner side when Dot(n, x) + d is not negative.
struct Plane {
    Vector3 n;
    float d;
};

// The six planes of a view-projection matrix, normals pointing inwards.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    auto row = [&](int r) { return Vector4{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each bound
    // becomes a sum or difference of rows: w + x >= 0 gives row 3 plus row 0, and w - x >= 0 gives
    // row 3 minus row 0.
    Vector4 p[6] = {{r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w}, {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
                    {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w}, {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
                    {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w}, {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w}};
    for (int i = 0; i < 6; ++i) {
        Vector3 n{p[i].x, p[i].y, p[i].z};
        float len = n.Magnitude();
        // Dividing d as well turns the plane value into a true distance, which Visible compares
        // with a radius.
        out[i] = {n / len, p[i].w / len};
    }
}

// Tests the sphere around the box, which is cheap but generous: a box just outside may still pass.
// Extents of (1, 2, 2) give radius 3, so the box is dropped once its centre lies more than 3 units
// behind one plane.
bool Visible(const Plane planes[6], const Bounds& b) {
    float radius = b.extents.Magnitude();
    for (int i = 0; i < 6; ++i)
        if (Vector3::Dot(planes[i].n, b.center) + planes[i].d < -radius) return false;
    return true;
}

// The two dissolving kinds keep their value under different property names; other kinds have no
// cut.
float CutOf(const Material& m, ShaderKind k) {
    if (k == ShaderKind::Dissolve) return m.GetFloat("_Dissolve", 0);
    if (k == ShaderKind::BodyDissolve) return m.GetFloat("_cutoff", 0);
    return 0;
}

// A ribbon through points, turned to face the camera.
void Ribbon(std::vector<EffectVertex>& out, const std::vector<Vector3>& pts, Vector3 eye, float width, Color col) {
    // One point makes no segment, and it would also make the divisor for v below zero.
    if (pts.size() < 2) return;
    auto side = [&](size_t i) {
        // The direction runs from the previous point to the next, so two segments meeting at a
        // point get the same edge there and leave no gap. At either end the point itself stands in
        // for the missing neighbour.
        Vector3 dir = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        Vector3 s = Vector3::Cross(dir, eye - pts[i]).Normalized();
        return s * (width * 0.5f);
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vector3 s0 = side(i), s1 = side(i + 1);
        // v goes from 0 to 1 by point count, not by length: with 5 points the second segment
        // covers 0.25 to 0.5 however long it is.
        float v0 = static_cast<float>(i) / (pts.size() - 1), v1 = static_cast<float>(i + 1) / (pts.size() - 1);
        EffectVertex a{pts[i] - s0, 0, v0, col}, b{pts[i] + s0, 1, v0, col};
        EffectVertex c{pts[i + 1] + s1, 1, v1, col}, d{pts[i + 1] - s1, 0, v1, col};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

bool Seen(const Camera& cam, const Component& c) {
    return cam.cullingMask.Contains(c.Owner().Layer());
}

using BatchKey = FramePlan::BatchKey;

// A batch for `key` in `list`, made (from the spare ones) the first time the key shows up in this build.
DrawBatch& BatchFor(FramePlan& plan, std::vector<DrawBatch>& list, const BatchKey& key, ShaderKind kind,
                    const Mesh* mesh, const Material& mat) {
    FramePlan::BatchSlot& slot = plan.scratch.batches[key];
    // The slot holds an index because the list may move its batches as it grows. For the same
    // reason the returned reference should be used before the next call for that list.
    if (slot.build == plan.scratch.build) return list[slot.index];
    slot.build = plan.scratch.build;
    slot.index = list.size();
    // The pool is picked by the list's address, so `list` must be one of this plan's own three
    // lists.
    auto& spare = plan.scratch.spare[&list == &plan.opaque ? 0 : &list == &plan.blended ? 1 : 2];
    if (spare.empty()) {
        list.emplace_back();
    } else {
        list.push_back(std::move(spare.back()));
        spare.pop_back();
    }
    // A batch from the pool still carries its old shader, mesh, material and texture, so all four
    // are set here; its instance list was emptied by Reset.
    DrawBatch& b = list.back();
    b.shader = kind;
    b.mesh = mesh;
    // Borrowed, not copied: the material has to outlive the use of the plan. The first material to
    // arrive with a key represents the whole batch.
    b.material = &mat;
    b.texture = mat.MainTexture();
    return b;
}

void PlanView(Camera& camera, FramePlan& plan) {
    plan.camera = &camera;
    plan.width = camera.PixelWidth();
    plan.height = camera.PixelHeight();
    plan.view = camera.ViewMatrix();
    plan.projection = camera.ProjectionMatrix();
    plan.viewProjection = plan.projection * plan.view;
    const Transform& ct = camera.GetTransform();
    plan.cameraPosition = ct.Position();
    plan.cameraRight = ct.Right();
    plan.cameraUp = ct.Up();
    plan.clear = camera.clearFlags;
    plan.background = camera.backgroundColor;
    plan.ambient = AmbientLight::Get();
}

// Lights: the first directional light is the sun; it alone casts the shadow.
void PlanLights(const Camera& camera, FramePlan& plan) {
    for (Light* l : RenderRegistry::Live<Light>()) {
        // The culling mask filters point lights only; a directional light counts whatever its
        // layer.
        if (!Seen(camera, *l) && l->type == LightType::Point) continue;
        if (l->type == LightType::Directional) {
            if (!plan.hasSun) {
                plan.hasSun = true;
                plan.sunDirection = l->Direction().Normalized();
                plan.sunColor = l->color * l->intensity;
                plan.sunShadows = l->shadows;
            }
        } else if (static_cast<int>(plan.pointLights.size()) < FramePlan::kMaxPointLights) {
            // Once the list is full, further lights are dropped in registry order, without regard
            // to distance or strength. The floor on the range keeps zero and negative values out
            // of the plan.
            plan.pointLights.push_back({l->GetTransform().Position(), l->color * l->intensity, std::max(0.01f, l->range)});
        }
    }
    if (!plan.sunShadows) return;
    // The shadow covers a square around the part of the world in front of the camera.
    const float half = 30.0f;
    // The centre lies 18 units ahead. With a level camera and the sun overhead, the 60 unit square
    // reaches from 12 units behind the camera to 48 in front.
    Vector3 focus = plan.cameraPosition + camera.GetTransform().Forward() * (half * 0.6f);
    Vector3 dir = plan.sunDirection;
    // LookRotation needs an up vector that is not parallel to the direction, so a nearly vertical
    // sun uses world forward instead.
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    Quaternion rot = Quaternion::LookRotation(dir, up);
    // Set back against the light so that tall casters between the sun and the focus fall inside
    // the depth range of 1 to 200, which starts 79 units before the focus and ends 120 beyond it.
    Vector3 eye = focus - dir * 80.0f;
    // Snap the eye to texel steps so shadow edges do not crawl as the camera moves.
    float texel = 2 * half / static_cast<float>(kShadowMapSize);
    // The snapping is done in the light's own axes, where the texel grid lies; one texel is 60 /
    // 2048, about 0.03 units. Depth along the light is left as it is.
    Vector3 local = Quaternion::Inverse(rot) * eye;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    eye = rot * local;
    // LookRotation faces +z while the projection expects to look down -z, hence the flipped z.
    Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, rot, {1, 1, 1}).Inverse();
    plan.shadowViewProjection = Matrix4x4::Ortho(-half, half, -half, half, 1.0f, 200.0f) * view;
}

// Meshes in view become instanced batches; casters are found in the shadow's
// own box, so something just off screen still shades the ground in view.
void PlanMeshes(const Camera& camera, FramePlan& plan) {
    Plane planes[6], shadowPlanes[6];
    FrustumPlanes(plan.viewProjection, planes);
    // Without shadows these planes stay unset; the test for `casts` checks sunShadows first and so
    // does not read them.
    if (plan.sunShadows) FrustumPlanes(plan.shadowViewProjection, shadowPlanes);
    // Keys of batches long gone would pile up: start the index afresh once it is mostly stale.
    auto& index = plan.scratch.batches;
    // The list capacities stand for the most batches seen so far. Clearing has to happen before
    // the first BatchFor of the build, or a key already used would get a second batch.
    if (index.size() > 256 && index.size() > 4 * (plan.opaque.capacity() + plan.blended.capacity() +
                                                  plan.shadowCasters.capacity()))
        index.clear();

    std::vector<Renderer::Piece>& pieces = plan.scratch.pieces;
    // Static because batches keep its address after this function returns.
    static const Material fallback("lit");
    for (Renderer* r : RenderRegistry::Live<Renderer>()) {
        if (!Seen(camera, *r)) continue;
        pieces.clear();
        r->CollectPieces(pieces);
        if (pieces.empty()) continue;
        // Culling is per renderer: one box around all its pieces decides for them together,
        // separately for the camera and for the shadow.
        Bounds bounds = Renderer::BoundsOf(pieces.data(), pieces.size(), {});
        bool inView = Visible(planes, bounds);
        bool casts = plan.sunShadows && r->castShadows && Visible(shadowPlanes, bounds);
        if (!inView && !casts) continue;
        const Material* first = r->DrawnMaterial(0);
        for (const Renderer::Piece& p : pieces) {
            if (p.mesh->indices.empty()) continue;
            const Material* m = r->DrawnMaterial(p.slot);
            // A slot without a material borrows that of slot 0, and the plain lit one comes last.
            if (!m) m = first;
            const Material& mat = m ? *m : fallback;
            ShaderKind kind = mat.Shader().Kind();
            bool blended = kind == ShaderKind::Additive || kind == ShaderKind::Transparent;
            if (inView) {
                // Materials with equal BatchHash share a batch, so colour and cut travel with each
                // instance instead of being read from the representative.
                BatchKey key{static_cast<int>(kind), p.mesh, mat.BatchHash(), false};
                auto& list = blended ? plan.blended : plan.opaque;
                BatchFor(plan, list, key, kind, p.mesh, mat).instances.push_back({p.world, mat.MainColor(), CutOf(mat, kind)});
                plan.instances += 1;
                plan.triangles += p.mesh->TriangleCount();
            }
            // Blended surfaces cast no shadow.
            if (casts && !blended) {
                // The depth pass only cares about the mesh and whether a cut-off applies.
                bool cut = kind == ShaderKind::Dissolve || kind == ShaderKind::BodyDissolve;
                // Leaving out the material state lets one mesh drawn with three lit materials,
                // perhaps three opaque batches, cast from a single batch. Dissolving kinds keep
                // their shader in the key, and their cut value is stored per instance.
                BatchKey key{cut ? static_cast<int>(kind) : 0, p.mesh, 0, true};
                BatchFor(plan, plan.shadowCasters, key, cut ? kind : ShaderKind::Lit, p.mesh, mat)
                    .instances.push_back({p.world, mat.MainColor(), CutOf(mat, kind)});
            }
        }
    }
    // Puts batches with the same shader and texture side by side. It must follow the loop, since
    // sorting invalidates the indices BatchFor stored. Blended batches keep the order in which
    // they were first met.
    std::sort(plan.opaque.begin(), plan.opaque.end(), [](const DrawBatch& a, const DrawBatch& b) {
        if (a.shader != b.shader) return a.shader < b.shader;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.mesh < b.mesh;
    });
}

// Particles stay one compact record each (the backend turns them to the
// camera); lines and lightning become camera-facing ribbons.
void PlanEffects(const Camera& camera, FramePlan& plan) {
    for (ParticleEffect* pe : RenderRegistry::Live<ParticleEffect>()) {
        // The layer is the only filter for effects; particles and ribbons are not tested against
        // the view.
        if (!Seen(camera, *pe)) continue;
        auto& out = pe->additive ? plan.additiveParticles : plan.alphaParticles;
        const std::vector<Particle>& ps = pe->Particles();
        for (const Particle& p : ps) out.push_back({p.position, pe->SizeOf(p), pe->ColorOf(p)});
        plan.particles += static_cast<int>(ps.size());
    }
    for (LineStrip* l : RenderRegistry::Live<LineStrip>()) {
        if (!Seen(camera, *l)) continue;
        Ribbon(l->additive ? plan.additiveEffects : plan.alphaEffects, l->WorldPoints(), plan.cameraPosition, l->width,
               l->color);
    }
    for (LightningBolt* b : RenderRegistry::Live<LightningBolt>()) {
        // Place leaves a bolt without points when an end object is missing.
        if (!Seen(camera, *b) || b->Points().size() < 2) continue;
        // A wide faint glow under a thin bright core.
        Color glow = b->color;
        glow.a *= 0.35f;
        // Both ribbons use the additive list, as a bolt has no alpha-blended mode. The glow is
        // three times as wide at 35% of the alpha, and the core is 60% of the way to white.
        Ribbon(plan.additiveEffects, b->Points(), plan.cameraPosition, b->width * 3.0f, glow);
        Ribbon(plan.additiveEffects, b->Points(), plan.cameraPosition, b->width,
               Color::Lerp(b->color, Color::white(), 0.6f));
    }
}

void PlanOutlines(const Camera& camera, FramePlan& plan) {
    // Borrows the list PlanMeshes used, which is free again by now.
    std::vector<Renderer::Piece>& pieces = plan.scratch.pieces;
    for (Outline* o : RenderRegistry::Live<Outline>()) {
        // The mask is checked against the outline's own object; the renderers found below it are
        // not checked by layer, nor culled against the view.
        if (!Seen(camera, *o)) continue;
        for (Renderer* r : o->Owner().GetComponentsInChildren<Renderer>()) {
            if (!r->IsActiveAndEnabled()) continue;
            pieces.clear();
            r->CollectPieces(pieces);
            for (const auto& p : pieces) plan.outlines.push_back({p.mesh, p.world, o->color, o->width});
        }
    }
}

void PlanScreenEffects(Camera& camera, FramePlan& plan) {
    // Otherwise `post` keeps the null that Reset gave it.
    if (auto* post = camera.GetComponent<PostEffects>(); post && post->IsActiveAndEnabled() && post->Active())
        plan.post = post;
}
}  // namespace

namespace FramePlanner {

void Build(Camera& camera, FramePlan& plan) {
    // Has to come first: it returns last build's batches to the pools and advances the build
    // number that BatchFor compares.
    plan.Reset();
    PlanView(camera, plan);
    PlanLights(camera, plan);
    PlanMeshes(camera, plan);
    PlanEffects(camera, plan);
    PlanOutlines(camera, plan);
    PlanScreenEffects(camera, plan);
}

// Each batch is one call, each non-empty particle or ribbon list one more, and each outline two.
// Ten opaque, two blended and five caster batches with additive particles, one outline and bloom
// make 10 + 2 + 5 + 1 + 2 + 6 = 26.
int DrawCalls(const FramePlan& plan) {
    int n = static_cast<int>(plan.opaque.size() + plan.blended.size() + plan.shadowCasters.size());
    for (size_t count : {plan.alphaParticles.size(), plan.alphaEffects.size(), plan.additiveParticles.size(),
                         plan.additiveEffects.size()})
        n += count ? 1 : 0;
    n += static_cast<int>(plan.outlines.size()) * 2;
    if (plan.post) n += (plan.post->bloom && plan.post->bloomIntensity > 0) ? 6 : 1;
    return n;
}

}  // namespace FramePlanner
