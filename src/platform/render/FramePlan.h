#pragma once
// Internal: everything one camera's picture needs, worked out on the CPU and
// handed to a backend. Identical meshes with compatible materials share one
// batch and are drawn instanced; per-instance data carries what differs
// (world matrix, base colour, the dissolve value).
//
// Plans live across frames: the render module keeps one per camera and
// Build() empties it without giving its memory back, so a busy frame (an
// explosion chain's thousands of particles) allocates nothing once the
// buffers have grown to fit.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

class Mesh;
class Material;
class Texture;
class RenderTarget;
class PostEffects;

// Lit for no material; otherwise the kind the material worked out when its shader was set.
ShaderKind ShaderKindOf(const Material* m);

// The shadow map's side in texels: the planner snaps the shadow's eye to its
// texels and the backend allocates it.
inline constexpr int kShadowMapSize = 2048;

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

// One billboard particle: the backend turns it to face the camera (along the
// plan's cameraRight and cameraUp) when it draws.
struct ParticleInstance {
    Vector3 position;
    float size;
    Color color;
};

// A vertex of the effect ribbons (already facing the camera).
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
    // Billboard particles, alpha-blended and additive, drawn before the ribbons of the same blend.
    std::vector<ParticleInstance> alphaParticles;
    std::vector<ParticleInstance> additiveParticles;
    Vector3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    // Ribbons (lines, lightning): alpha-blended and additive triangle lists (3 vertices each).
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

    // Empties the plan for the next build, keeping every buffer's memory.
    void Reset();

    // The planner's working memory, kept with the plan so it is reused too.
    struct BatchKey {
        int shader;
        const Mesh* mesh;
        uint64_t state;
        bool shadows;
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    struct BatchSlot {
        size_t index = 0;
        uint64_t build = 0;  // the build that last used the slot; older slots are free
    };
    struct Scratch {
        uint64_t build = 0;
        std::unordered_map<BatchKey, BatchSlot, BatchKeyHash> batches;
        // Emptied batches whose instance lists keep their memory, one pool per
        // list (opaque, blended, shadow casters) so each list gets its own back.
        std::vector<DrawBatch> spare[3];
        std::vector<Renderer::Piece> pieces;
    } scratch;
};

namespace FramePlanner {
// Builds the plan of one camera from the live render components, into `out`
// (emptied first, so a plan reused from an earlier frame or another camera
// holds nothing stale). `target` null means the screen of Screen::Width() x
// Screen::Height().
void Build(Camera& camera, FramePlan& out);
// Draw calls the plan costs a backend (scene, shadow, effects, outline and screen passes).
int DrawCalls(const FramePlan& plan);
}  // namespace FramePlanner
