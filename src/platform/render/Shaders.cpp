/*
 * Holds the GLSL bodies for meshes, shadows, effects, outlines, screen passes and the overlay, and
 * ShaderSource, which turns a body into a full shader. The bodies carry no version line, so one
 * text serves both desktop GLSL and GLSL ES. A vertex body and its fragment body are joined by the
 * names and types of their out and in variables, so these must change together. Attribute
 * locations and uniform names are likewise a contract with the code that feeds them.
 */
#include "Shaders.h"

// Noise looked up on two planes of the object's own space, so the dissolve
// pattern sticks to the object as it moves. Shared by the surface and the
// shadow pass so both cut away the same parts.
#define DISSOLVE_NOISE \
    "float DissolveNoise() {\n" \
    "    float a = texture(uNoise, vLocal.xy * 0.8 + vec2(0.31, 0.17)).r;\n" \
    "    float b = texture(uNoise, vLocal.zy * 0.8 + vec2(0.73, 0.41)).r;\n" \
    "    return clamp(a * 0.5 + b * 0.5, 0.0, 1.0);\n" \
    "}\n"

std::string ShaderSource(GlslTarget target, const char* defines, const char* body) {
    // GLSL wants the version line first, so the defines go after it. ES has no default float
    // precision in fragment shaders, hence the extra lines for that target.
    std::string s = target == GlslTarget::Desktop330
                        ? "#version 330 core\n"
                        : "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    s += defines ? defines : "";
    s += body;
    return s;
}

namespace ShaderText {

// Locations 3 to 6 hold the four columns of the instance's world matrix, and 7 and 8 its colour
// and dissolve cut. The normal keeps any scale from the matrix, so the fragment body normalizes
// it. vLocal passes the untransformed position on, which holds the dissolve pattern still while
// the object moves.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in float iCut;
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vCut;
out vec4 vShadow;
out vec3 vLocal;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(m) * aNormal;
    vUv = aUv;
    vColor = iColor;
    vCut = iCut;
    vShadow = uShadowVP * w;
    vLocal = aPos;
    gl_Position = uViewProj * w;
}
)";

// The KIND_ define picks the look; with none, the last branch draws an opaque lit surface. Shadows
// average nine depth tests, so six lit samples give 2/3, and points outside the map count as lit.
// The bias grows from 0.0008 facing the sun to 0.0028 edge-on, to keep surfaces from shadowing
// themselves. Point light falls off squared: at half its range a quarter is left. For dissolve, a
// cut of 0.5 gives a threshold of 0.51, so noise 0.50 is discarded, and with edge width 0.1 noise
// 0.55 glows.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vCut;
in vec4 vShadow;
in vec3 vLocal;
uniform sampler2D uTex;
uniform int uHasTex;
uniform sampler2D uShadowMap;
uniform int uShadows;
uniform int uHasSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
uniform vec3 uEye;
uniform sampler2D uNoise;
uniform vec4 uEdgeColor;
uniform float uEdgeWidth;
layout(location = 0) out vec4 oColor;

float ShadowFactor(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - max(dot(n, -uSunDir), 0.0));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += (p.z - bias > texture(uShadowMap, p.xy + vec2(float(x), float(y)) * texel).r) ? 0.0 : 1.0;
    return lit / 9.0;
}

vec3 Lighting(vec3 n) {
    vec3 light = uAmbient;
    if (uHasSun == 1) light += uSunColor * max(dot(n, -uSunDir), 0.0) * ShadowFactor(n);
    for (int i = 0; i < 8; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = max(length(d), 0.0001);
        float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / dist), 0.0) * att * att;
    }
    return light;
}

)"
    DISSOLVE_NOISE
    R"(
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 base = vColor;
    if (uHasTex == 1) base *= texture(uTex, vUv);
    vec3 emission = vec3(0.0);
#if defined(KIND_DISSOLVE) || defined(KIND_BODY_DISSOLVE)
    // cut 0 keeps everything; cut 1 removes everything (noise never reaches 1.02).
    float cut = vCut * 1.02;
    float noise = DissolveNoise();
    if (noise < cut) discard;
    if (cut > 0.0 && noise < cut + uEdgeWidth) emission = uEdgeColor.rgb * 2.0;
#endif
#if defined(KIND_UNLIT) || defined(KIND_ADDITIVE)
    oColor = base;
#elif defined(KIND_TRANSPARENT)
    oColor = vec4(base.rgb * (0.6 + 0.4 * Lighting(n)), base.a);
#elif defined(KIND_FREEZE)
    // The object's own texture shows through a pale blue glaze with a cold rim.
    vec3 light = Lighting(n);
    vec3 ice = mix(base.rgb, vec3(0.55, 0.78, 0.95), 0.55) * (0.35 + 0.55 * light);
    float rim = pow(1.0 - max(dot(n, normalize(uEye - vWorld)), 0.0), 3.0);
    oColor = vec4(ice + rim * vec3(0.35, 0.55, 0.7), 1.0);
#else
    oColor = vec4(base.rgb * Lighting(n) + emission, 1.0);
#endif
}
)";

// Uses the same locations as kMeshVertex for position and matrix, so the same mesh and instance
// layout can feed both.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// No colour output: the depth written by the fixed pipeline is the whole result.
const char* kDepthFragment = R"(
void main() {}
)";

// Dissolving meshes cast only what is left of them.
const char* kDepthCutVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 8) in float iCut;
uniform mat4 uViewProj;
out vec3 vLocal;
out float vCut;
void main() {
    vLocal = aPos;
    vCut = iCut;
    gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
}
)";

// The 1.02 factor has to match the one in kMeshFragment, or the shadow would lose different parts
// than the surface.
const char* kDepthCutFragment = R"(
in vec3 vLocal;
in float vCut;
uniform sampler2D uNoise;
)"
    DISSOLVE_NOISE
    R"(
void main() {
    if (DissolveNoise() < vCut * 1.02) discard;
}
)";

// Positions arrive in world space, so there is no model matrix.
const char* kEffectVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A particle: one instance per particle, its six corners made here and laid
// along the camera's right and up so the square always faces the viewer.
const char* kParticleVertex = R"(
layout(location = 0) in vec4 aCentreSize;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
const vec2 kCorner[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
void main() {
    vec2 c = kCorner[gl_VertexID];
    vUv = vec2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    vColor = aColor;
    vec3 p = aCentreSize.xyz + (uRight * c.x + uUp * c.y) * (aCentreSize.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Billboards fade from the centre out; ribbons carry v = 0.5 and so fade only across.
const char* kEffectFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    float d = length(vUv * 2.0 - 1.0);
    float a = clamp(1.0 - d, 0.0, 1.0);
    a = a * a * (3.0 - 2.0 * a);
    oColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// The rim grows the object's picture outward from its centre on screen, so
// hard-edged meshes (a box) grow as one shape instead of as separate faces.
const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uCentre;
uniform float uWidth;
uniform vec2 uViewport;
void main() {
    vec4 clip = uViewProj * uModel * vec4(aPos, 1.0);
    vec4 centre = uViewProj * uModel * vec4(uCentre, 1.0);
    vec2 d = (clip.xy / clip.w - centre.xy / centre.w) * uViewport;
    vec2 dir = length(d) > 0.0001 ? normalize(d) : vec2(0.0);
    clip.xy += dir * uWidth * 2.0 / uViewport * clip.w;
    gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(
uniform vec4 uColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = uColor; }
)";

// Makes one triangle covering the screen from the vertex number alone, so a draw of three vertices
// needs no attributes. Numbers 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3); the visible part has
// vUv from 0 to 1.
const char* kScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Uses the brightest channel, so a strong pure colour glows too. With threshold 0.9, a brightness
// of 0.95 keeps half its colour. The floor of 0.05 avoids dividing by zero at threshold 1.
const char* kBrightFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform float uThreshold;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    float b = max(c.r, max(c.g, c.b));
    // The picture is low range, so the threshold ramps up to full glow at white.
    float k = clamp((b - uThreshold) / max(1.0 - uThreshold, 0.05), 0.0, 1.0);
    oColor = vec4(c * k, 1.0);
}
)";

// Blurs along uStep only, so a round blur takes two passes, one across and one down. The weights
// sum to 1, which keeps overall brightness. The fractional offsets count on linear filtering to
// blend two neighbouring texels per read.
const char* kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb * 0.227027;
    c += texture(uSource, vUv + uStep * 1.3846).rgb * 0.316216;
    c += texture(uSource, vUv - uStep * 1.3846).rgb * 0.316216;
    c += texture(uSource, vUv + uStep * 3.2308).rgb * 0.070270;
    c += texture(uSource, vUv - uStep * 3.2308).rgb * 0.070270;
    oColor = vec4(c, 1.0);
}
)";

// The order matters: bloom is added first and so is graded with the picture, and clamping comes
// last. A value of 1 is neutral for brightness, saturation and contrast. Contrast pivots on 0.5,
// so at 2 a channel of 0.6 becomes 0.7 while 0.5 stays.
const char* kCompositeFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform float uBrightness;
uniform float uSaturation;
uniform float uContrast;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 src = texture(uSource, vUv);
    vec3 c = src.rgb + texture(uBloom, vUv).rgb * uBloomIntensity;
    c *= uBrightness;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, uSaturation);
    c = (c - 0.5) * uContrast + 0.5;
    oColor = vec4(clamp(c, 0.0, 1.0), src.a);
}
)";

// Takes pixels with y running down and flips them for clip space. On a 1280 x 720 screen, (0, 0)
// maps to (-1, 1) and (640, 360) to the centre.
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// There is no untextured path, so a plain coloured quad needs a white texture bound.
const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace ShaderText
