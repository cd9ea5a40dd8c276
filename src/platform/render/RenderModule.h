#pragma once
// The render module: each frame draws every enabled camera (by depth) with
// its 3D scene, effects, outlines and screen effects, then the 2D overlay,
// and keeps the frame's statistics. Headless, it works out the same frame
// (so statistics and the benchmark hold) and draws nothing; the overlay list
// is cleared either way.
//
// Error tier: OpenGL set-up failures (a context without OpenGL 3.3, a shader
// that does not compile) are reported by OpenGL() as an error text naming
// what failed; nothing is drawn by a module that failed to start.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/scene/EngineModule.h"

class Camera;
class Texture;
class RenderBackend;
class AssetStore;
struct FramePlan;

struct RenderStats {
    int drawCalls = 0;  // of the last frame: scene, shadow, effect, outline, screen and overlay passes
    int batches = 0;    // instanced mesh batches
    int instances = 0;  // meshes drawn
    int triangles = 0;
    int particles = 0;
    int cameras = 0;
};

class RenderModule : public EngineModule {
public:
    ~RenderModule() override;
    // A module that draws nothing (headless runs).
    static std::unique_ptr<RenderModule> Headless();
    // A module that draws with OpenGL 3.3 in the context current on this
    // thread (the window makes it). Null with `error` set when set-up fails.
    static std::unique_ptr<RenderModule> OpenGL(std::string& error);
    // The running engine's render module, or null.
    static RenderModule* Get();

    const char* ModuleName() const override { return "render"; }
    void Render() override;
    void EndFrame() override;

    // Draws one camera now (into its target, or the screen).
    void RenderCamera(Camera& camera);
    // Reads the screen's current picture (row 0 at the top). False headless.
    bool ReadScreen(Texture& out);
    bool DrawsPixels() const;
    // The window size changed (the screen size is already set).
    void Resize(int width, int height);

    const RenderStats& Stats() const { return stats_; }
    // The plan `camera` was last drawn from (kept and reused across frames),
    // or null when it has not been drawn lately or was destroyed (only the
    // address is used, so a gone camera may be asked about).
    const FramePlan* PlanOf(const Camera* camera) const;
    // Gives up the plan kept for `camera` (it is being destroyed).
    void ForgetCamera(const Camera& camera);

    // Compiles every shader for desktop GLSL and for GLSL ES 3.00 (where the
    // context accepts ES shaders); "" when all compile, else what failed.
    std::string CheckShaders();
    // Compiles and links one shader from bodies without a version line, for
    // both targets; "" on success, else the error naming `name` and the stage.
    std::string CompileShader(const std::string& name, const std::string& vertexBody, const std::string& fragmentBody);

private:
    explicit RenderModule(std::unique_ptr<RenderBackend> backend);
    std::unique_ptr<RenderBackend> backend_;
    RenderStats stats_;
    // One plan per camera, kept so its buffers are reused frame after frame;
    // a camera not drawn for a while gives its plan up.
    struct KeptPlan {
        std::unique_ptr<FramePlan> plan;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<const Camera*, KeptPlan> plans_;
    uint64_t frame_ = 0;
};
