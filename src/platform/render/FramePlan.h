#pragma once
// Internal: everything one camera's picture needs, worked out on the CPU and
// handed to a backend. Identical meshes with compatible materials share one
// batch and are drawn instanced; per-instance data carries what differs
// (world matrix, base colour, the dissolve value).
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"

class Mesh;
class Material;
class Texture;
class RenderTarget;
class PostEffects;
class Renderer;

enum class ShaderKind { Lit = 0, Dissolve, Freeze, BodyDissolve, Unlit, Additive, Transparent, Count };
ShaderKind ShaderKindOf(const Material* m);

struct DrawInstance {
    Matrix4x4 world;
    Color color;
    float cut = 0;  // "_Dissolve" or "_cutoff"
};

struct DrawBatch {
    ShaderKind shader = ShaderKind::Lit;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;  // representative: textures and shared values
    Texture* texture = nullptr;
    std::vector<DrawInstance> instances;
};

// A vertex of the effect ribbons and billboards (already facing the camera).
struct EffectVertex {
    Vector3 position;
    float u, v;
    Color color;
};

struct OutlineDraw {
    const Mesh* mesh;
    Matrix4x4 world;
    Color color;
    float width;
};

struct PointLightData {
    Vector3 position;
    Color color;  // times intensity
    float range;
};

struct FramePlan {
    Camera* camera = nullptr;
    int width = 0, height = 0;
    Matrix4x4 view, projection, viewProjection;
    Vector3 cameraPosition;
    CameraClear clear = CameraClear::SolidColor;
    Color background;

    // Opaque batches first (sorted by shader, texture, mesh), then blended ones.
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> blended;
    // What the shadowed sun sees, batched by mesh (dissolving meshes apart,
    // so their cut-away parts cast no shadow).
    std::vector<DrawBatch> shadowCasters;
    // Billboards and ribbons: alpha-blended and additive triangle lists (3 vertices each).
    std::vector<EffectVertex> alphaEffects;
    std::vector<EffectVertex> additiveEffects;
    std::vector<OutlineDraw> outlines;

    bool hasSun = false;
    Vector3 sunDirection{0, -1, 0};  // the direction the light travels
    Color sunColor;
    bool sunShadows = false;
    Matrix4x4 shadowViewProjection;
    Color ambient;
    std::vector<PointLightData> pointLights;  // at most kMaxPointLights

    const PostEffects* post = nullptr;  // active screen effects, or null

    int instances = 0, triangles = 0, particles = 0;
    static constexpr int kMaxPointLights = 8;
};

namespace FramePlanner {
// Builds the plan of one camera from the live render components. `target`
// null means the screen of Screen::Width() x Screen::Height().
void Build(Camera& camera, FramePlan& out);
// Draw calls the plan costs a backend (scene, shadow, effects, outline and screen passes).
int DrawCalls(const FramePlan& plan);
}  // namespace FramePlanner
