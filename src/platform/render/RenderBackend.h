#pragma once
// Internal: what draws a frame plan. The null backend draws nothing; the GL
// backend lives in GlBackend.cpp, the only file with OpenGL calls.
#include <memory>
#include <string>
#include <vector>

#include "FramePlan.h"
#include "platform/render/Overlay2D.h"

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool Draws() const = 0;
    // Clears the screen before the frame's cameras draw.
    virtual void BeginFrame() {}
    // Draws one camera's plan into its target (or the screen); returns draw calls.
    virtual int DrawPlan(const FramePlan& plan) = 0;
    // Draws the overlay quads over the screen; returns draw calls.
    virtual int DrawOverlay(const std::vector<OverlayQuad>& quads) = 0;
    virtual bool ReadScreen(Texture& out) = 0;
    virtual bool ReadTarget(const RenderTarget& target, Texture& out) = 0;
    virtual std::string CheckShaders() { return ""; }
    virtual std::string CompileShader(const std::string&, const std::string&, const std::string&) { return ""; }
};

class NullBackend final : public RenderBackend {
public:
    bool Draws() const override { return false; }
    int DrawPlan(const FramePlan& plan) override { return FramePlanner::DrawCalls(plan); }
    int DrawOverlay(const std::vector<OverlayQuad>&) override { return 0; }
    bool ReadScreen(Texture&) override { return false; }
    bool ReadTarget(const RenderTarget&, Texture&) override { return false; }
};

// Null with `error` set when the context lacks what we need or a shader fails.
std::unique_ptr<RenderBackend> MakeGlBackend(std::string& error);
// The backend that serves RenderTarget::ReadPixels (the running module's).
RenderBackend* CurrentBackend();
void SetCurrentBackend(RenderBackend* b);
