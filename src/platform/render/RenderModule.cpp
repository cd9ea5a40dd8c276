/*
 * Runs a frame over a backend that either draws or only counts. Render() zeroes the statistics and
 * passes each camera to RenderCamera, which rebuilds that camera's kept plan, hands it to the
 * backend and adds up the counts. EndFrame() then adds the overlay's draw calls to the same
 * statistics, so it has to follow Render(). The running module also publishes its backend through
 * a global, which is how RenderTarget::ReadPixels finds it.
 */
#include "RenderModule.h"

#include "RenderBackend.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"

namespace {
// Not owned: it points into the module that set it last.
RenderBackend* g_backend = nullptr;
}
RenderBackend* CurrentBackend() { return g_backend; }
void SetCurrentBackend(RenderBackend* b) { g_backend = b; }

// The global is set from the member, because the parameter is empty after the move.
RenderModule::RenderModule(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
    SetCurrentBackend(backend_.get());
    if (Engine* e = Engine::TryGet()) RegisterRenderAssets(e->Assets());
}

RenderModule::~RenderModule() {
    // Clears the global only if it is still this module's, so a module created later keeps its
    // own. This body runs before backend_ is freed, so the global never outlives it.
    if (CurrentBackend() == backend_.get()) SetCurrentBackend(nullptr);
}

std::unique_ptr<RenderModule> RenderModule::Headless() {
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<RenderModule>(new RenderModule(std::make_unique<NullBackend>()));
}

std::unique_ptr<RenderModule> RenderModule::OpenGL(std::string& error) {
    auto backend = MakeGlBackend(error);
    // Returns before any module exists, so a failed set-up leaves the current backend as it was.
    if (!backend) return nullptr;
    return std::unique_ptr<RenderModule>(new RenderModule(std::move(backend)));
}

RenderModule* RenderModule::Get() {
    Engine* e = Engine::TryGet();
    return e ? e->Module<RenderModule>() : nullptr;
}

bool RenderModule::DrawsPixels() const { return backend_->Draws(); }

namespace {
// Frames a camera may go undrawn before its kept plan is given up. Cameras
// drawn on demand (icons) keep theirs between calls a little while.
constexpr uint64_t kPlanKeepFrames = 120;
}  // namespace

void RenderModule::Render() {
    stats_ = RenderStats{};
    // Counted up before drawing, so cameras drawn now have age 0 in the sweep below. One last
    // drawn at frame 10 survives frame 130 (age 120) and loses its plan at 131.
    ++frame_;
    backend_->BeginFrame();
    for (Camera* c : Camera::AllCameras()) RenderCamera(*c);
    // A camera destroyed since is never drawn again; its address may come back as a new
    // camera, which is harmless: every build empties the plan first.
    std::erase_if(plans_, [&](const auto& e) { return frame_ - e.second.lastFrame > kPlanKeepFrames; });
}

const FramePlan* RenderModule::PlanOf(const Camera* camera) const {
    auto it = plans_.find(camera);
    return it == plans_.end() ? nullptr : it->second.plan.get();
}

void RenderModule::ForgetCamera(const Camera& camera) { plans_.erase(&camera); }

void RenderModule::RenderCamera(Camera& camera) {
    // Creates an empty entry the first time a camera is drawn; later draws find the same plan
    // again.
    KeptPlan& kept = plans_[&camera];
    if (!kept.plan) kept.plan = std::make_unique<FramePlan>();
    kept.lastFrame = frame_;
    FramePlan& plan = *kept.plan;
    FramePlanner::Build(camera, plan);
    stats_.drawCalls += backend_->DrawPlan(plan);
    stats_.batches += static_cast<int>(plan.opaque.size() + plan.blended.size());
    stats_.instances += plan.instances;
    stats_.triangles += plan.triangles;
    stats_.particles += plan.particles;
    stats_.cameras += 1;
    // Stays false with a backend that draws nothing, which makes ReadPixels give the cleared
    // picture.
    if (camera.targetTexture) camera.targetTexture->rendered = backend_->Draws();
}

void RenderModule::EndFrame() {
    // The quads must be drawn before they are cleared, or the overlay would be empty.
    stats_.drawCalls += backend_->DrawOverlay(Overlay2D::Quads());
    Overlay2D::Clear();
}

bool RenderModule::ReadScreen(Texture& out) { return backend_->ReadScreen(out); }
void RenderModule::Resize(int, int) {}
std::string RenderModule::CheckShaders() { return backend_->CheckShaders(); }
std::string RenderModule::CompileShader(const std::string& name, const std::string& vs, const std::string& fs) {
    return backend_->CompileShader(name, vs, fs);
}

// ---- RenderTarget ------------------------------------------------------------

#include "GpuRelease.h"

// Sizes below 1 become 1, so a 0 x 64 request gives a 1 x 64 target.
RenderTarget::RenderTarget(int width, int height, bool depth)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), depth_(depth) {}

RenderTarget::~RenderTarget() { GpuRelease::Release(GpuRelease::TargetNames, gpuFramebuffer, gpuColor, gpuDepth); }

bool RenderTarget::ReadPixels(Texture& out) const {
    RenderBackend* b = CurrentBackend();
    // Tested left to right, so the backend is asked only about a target that has been drawn.
    if (!b || !rendered || !b->ReadTarget(*this, out)) {
        out.Resize(width_, height_, Color::clear());
        return false;
    }
    return true;
}
