#pragma once
// Internal: the shader sources, written once for both desktop GLSL 3.30 and
// GLSL ES 3.00. Each body is shared; ShaderSource() prepends the version and
// precision lines of the target.
#include <string>

enum class GlslTarget { Desktop330, Es300 };

struct ShaderPair {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* defines;  // prepended to both stages
};

std::string ShaderSource(GlslTarget target, const char* defines, const char* body);

namespace ShaderText {
extern const char* kMeshVertex;
extern const char* kMeshFragment;
extern const char* kDepthVertex;
extern const char* kDepthFragment;
extern const char* kDepthCutVertex;
extern const char* kDepthCutFragment;
extern const char* kEffectVertex;
extern const char* kParticleVertex;
extern const char* kEffectFragment;
extern const char* kOutlineVertex;
extern const char* kOutlineFragment;
extern const char* kScreenVertex;
extern const char* kBrightFragment;
extern const char* kBlurFragment;
extern const char* kCompositeFragment;
extern const char* kOverlayVertex;
extern const char* kOverlayFragment;
}  // namespace ShaderText
