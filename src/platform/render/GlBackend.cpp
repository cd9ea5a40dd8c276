// The OpenGL 3.3 backend: the only file with GL calls. It runs in the
// context the window made current and loads functions through libepoxy.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "GpuRelease.h"
#include "RenderBackend.h"
#include "Shaders.h"
#include "TextureMaker.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

namespace {

// Draws a prepared frame plan with OpenGL 3.3 and can read the pixels back. MakeGlBackend builds
// the one backend object, and Init must succeed before drawing, since it links the programs and
// creates the shared buffers and the shadow map. DrawPlan runs the shadow pass, then the scene
// pass, then the screen effects if the plan has them; DrawOverlay puts 2D quads on top. Meshes,
// textures and render targets get their GL objects on first use. GL state is shared by all passes,
// so each one relies on what the pass before it left set.
GLuint Compile(GLenum stage, const std::string& src, const std::string& what, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = "shader \"" + what + "\" (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                ") failed to compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 on failure with error filled in, and leaves no GL object behind on any of those paths.
// On success the caller owns the program and must delete it.
GLuint Link(GlslTarget target, const ShaderPair& sp, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, ShaderSource(target, sp.defines, sp.vertex), sp.name, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, ShaderSource(target, sp.defines, sp.fragment), sp.name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Attached shaders are only marked for deletion here; GL frees them when the program itself
    // goes. Doing it before the status check means the failure path has just the program left to
    // delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        error = "shader \"" + std::string(sp.name) + "\" failed to link: " + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Indexed by ShaderKind, as is kKindNames below, so the two tables and the enum must keep the same
// order and length. The mesh shader text is shared, and the define put in front of it picks the
// variant.
const char* kKindDefines[] = {"", "#define KIND_DISSOLVE\n", "#define KIND_FREEZE\n", "#define KIND_BODY_DISSOLVE\n",
                              "#define KIND_UNLIT\n", "#define KIND_ADDITIVE\n", "#define KIND_TRANSPARENT\n"};
const char* kKindNames[] = {"lit", "dissolve", "freeze", "body_dissolve", "unlit", "additive", "transparent"};

// The full list of programs, used both to link them in Init and to test them in CheckShaders. The
// first string is the key that Program looks up and also the label in error messages, so renaming
// one means changing its lookups too.
std::vector<ShaderPair> AllShaders() {
    using namespace ShaderText;
    std::vector<ShaderPair> v;
    for (int k = 0; k < static_cast<int>(ShaderKind::Count); ++k)
        v.push_back({kKindNames[k], kMeshVertex, kMeshFragment, kKindDefines[k]});
    v.push_back({"shadow depth", kDepthVertex, kDepthFragment, ""});
    v.push_back({"shadow depth cut", kDepthCutVertex, kDepthCutFragment, ""});
    v.push_back({"effects", kEffectVertex, kEffectFragment, ""});
    // Particles bring their own vertex shader but share the fragment shader with the ribbons, so
    // the outputs of both vertex shaders must match what that fragment shader takes in, or linking
    // fails.
    v.push_back({"particles", kParticleVertex, kEffectFragment, ""});
    v.push_back({"outline", kOutlineVertex, kOutlineFragment, ""});
    v.push_back({"bloom bright pass", kScreenVertex, kBrightFragment, ""});
    v.push_back({"bloom blur", kScreenVertex, kBlurFragment, ""});
    v.push_back({"screen composite", kScreenVertex, kCompositeFragment, ""});
    v.push_back({"overlay", kOverlayVertex, kOverlayFragment, ""});
    return v;
}

// Installed as the GpuRelease hook, so that GL deletions stay in this backend. What a, b and c
// mean depends on kind: vertex array and two buffers for a mesh, one texture name, or framebuffer,
// colour texture and depth renderbuffer for a target. Zero marks a name that was not created, such
// as the depth of a target without one.
void ReleaseNames(int kind, uint32_t a, uint32_t b, uint32_t c) {
    if (kind == GpuRelease::MeshBuffers) {
        if (a) glDeleteVertexArrays(1, &a);
        if (b) glDeleteBuffers(1, &b);
        if (c) glDeleteBuffers(1, &c);
    } else if (kind == GpuRelease::TextureName) {
        if (a) glDeleteTextures(1, &a);
    } else if (kind == GpuRelease::TargetNames) {
        if (a) glDeleteFramebuffers(1, &a);
        if (b) glDeleteTextures(1, &b);
        if (c) glDeleteRenderbuffers(1, &c);
    }
}

// A colour texture with a depth-stencil buffer, for the screen-effect passes.
struct Surface {
    // Zero means not created. There is no destructor, so the owner has to call Free while the
    // context is still current, as ~GlBackend does; copying a Surface would leave two holders of
    // the same names.
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    // Rebuilds only when the size changes, so calling it each frame costs nothing while the window
    // keeps its size. withDepth counts only when the surface is built: a later call of the same
    // size returns early whatever it says, so each surface must be asked for with the same value
    // each time. Building leaves the new framebuffer bound.
    void Ensure(int width, int height, bool withDepth) {
        if (fbo && w == width && h == height) return;
        Free();
        w = width;
        h = height;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has a single level, so
        // without this line it would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The blur samples beside the current pixel; clamping keeps samples past one edge from
        // picking up colour from the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
    }
    // Clearing the names makes a second call harmless and forces the next Ensure to build again
    // even if the size is the same.
    void Free() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
    }
};

class GlBackend final : public RenderBackend {
public:
    // Must run with the context current, and once, before any drawing. When it returns false the
    // object is unusable and error says why; the destructor then deletes whatever programs were
    // already linked.
    bool Init(std::string& error) {
        // The version comes as major times ten plus minor, so 3.3 is 33. A 2.1 context gives 21,
        // which is refused and printed as 2.1 by the division and the remainder.
        if (epoxy_gl_version() < 33) {
            error = "OpenGL 3.3 is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                    std::to_string(epoxy_gl_version() % 10);
            return false;
        }
        Log::Info(std::string("renderer: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // Linking everything up front turns a broken shader into a start-up error with its name,
        // instead of a failure in the first frame that needs it.
        for (const ShaderPair& sp : AllShaders()) {
            GLuint p = Link(GlslTarget::Desktop330, sp, error);
            if (!p) return false;
            programs_[sp.name] = p;
        }
        // Mesh batches pick their program by kind, so the names are resolved once here and the
        // draw loops need no string lookup per batch.
        for (int k = 0; k < static_cast<int>(ShaderKind::Count); ++k) kindPrograms_[k] = programs_[kKindNames[k]];
        GpuRelease::Install(&ReleaseNames);
        glGenVertexArrays(1, &emptyVao_);
        glGenBuffers(1, &instanceVbo_);
        glGenVertexArrays(1, &effectVao_);
        glGenBuffers(1, &effectVbo_);
        glBindVertexArray(effectVao_);
        // glVertexAttribPointer records the buffer bound at that moment in the vertex array, so
        // the buffer has to be bound before the attributes are described. Later passes can then
        // refill the same buffer without describing the layout again.
        glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, u));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, color));
        // Particles: one instance each, corners made by the vertex shader.
        glGenVertexArrays(1, &particleVao_);
        glGenBuffers(1, &particleVbo_);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glEnableVertexAttribArray(0);
        // Reads four floats in a row starting at position, so ParticleInstance has to keep them
        // packed together. The divisor of 1 below moves on once per particle instead of once per
        // vertex.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), (void*)offsetof(ParticleInstance, position));
        glVertexAttribDivisor(0, 1);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), (void*)offsetof(ParticleInstance, color));
        glVertexAttribDivisor(1, 1);
        glGenVertexArrays(1, &overlayVao_);
        glGenBuffers(1, &overlayVbo_);
        glBindVertexArray(overlayVao_);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        // Eight floats per vertex, 32 bytes: position at byte 0, texture coordinates at 8, colour
        // at 16. DrawOverlay writes its vertices in exactly this order, so the two must change
        // together.
        for (int i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * 4, (void*)0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * 4, (void*)8);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * 4, (void*)16);
        glBindVertexArray(0);

        // The shadow map: a depth texture sampled as plain values.
        glGenFramebuffers(1, &shadowFbo_);
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Averaging neighbouring depths would give a depth that belongs to neither surface, so the
        // texels are read unfiltered.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // This framebuffer has no colour attachment. In GL 3.3 it counts as incomplete while a
        // draw or read buffer still points at a missing one, so both are switched off before the
        // status check.
        glDrawBuffers(0, nullptr);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the shadow map framebuffer is incomplete";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        white_ = TextureMaker::Solid(2, 2, Color::white());
        noise_ = TextureMaker::Noise(128, 128, 8, 7);
        noise_.wrap = TextureWrap::Repeat;
        return true;
    }

    // Needs the context still current. The hook is removed first, so nothing destroyed later,
    // including the texture members that go after this body, calls ReleaseNames through it.
    ~GlBackend() override {
        GpuRelease::Install(nullptr);
        for (auto& [n, p] : programs_) glDeleteProgram(p);
        scene_.Free();
        bloomA_.Free();
        bloomB_.Free();
    }

    bool Draws() const override { return true; }

    // Clears the window for a new frame. glClear obeys the depth mask, the colour mask and the
    // scissor box, so this depends on the passes and the overlay having put those back.
    void BeginFrame() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::Width(), Screen::Height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // Links the whole list for each shading language the context can take and throws the programs
    // away, leaving the ones in use alone. Returns an empty string when all pass, otherwise the
    // first failure, prefixed with the language it happened in.
    std::string CheckShaders() override {
        std::string error;
        for (GlslTarget t : {GlslTarget::Desktop330, GlslTarget::Es300}) {
            // A desktop context accepts GLSL ES 3.00 source only with this extension; without it
            // the check would report failures that say nothing about the shaders.
            if (t == GlslTarget::Es300 && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) continue;
            for (const ShaderPair& sp : AllShaders()) {
                GLuint p = Link(t, sp, error);
                if (!p) return std::string(t == GlslTarget::Es300 ? "GLSL ES 3.00: " : "GLSL 3.30: ") + error;
                glDeleteProgram(p);
            }
        }
        return "";
    }

    std::string CompileShader(const std::string& name, const std::string& vs, const std::string& fs) override {
        // The pair only borrows the text of the three arguments, which outlive it because it is
        // used within this call.
        ShaderPair sp{name.c_str(), vs.c_str(), fs.c_str(), ""};
        for (GlslTarget t : {GlslTarget::Desktop330, GlslTarget::Es300}) {
            if (t == GlslTarget::Es300 && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) continue;
            std::string error;
            GLuint p = Link(t, sp, error);
            if (!p) return error;
            glDeleteProgram(p);
        }
        return "";
    }

    int DrawPlan(const FramePlan& plan) override;
    int DrawOverlay(const std::vector<OverlayQuad>& quads) override;
    // Reads the back buffer, so it has to be called after drawing and before the window swaps its
    // buffers; after a swap the contents are undefined.
    bool ReadScreen(Texture& out) override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ReadInto(0, Screen::Width(), Screen::Height(), out);
    }
    bool ReadTarget(const RenderTarget& t, Texture& out) override {
        // A target that was not drawn to yet has no framebuffer. Going on with name 0 would read
        // the window instead.
        if (!t.gpuFramebuffer) return false;
        return ReadInto(t.gpuFramebuffer, t.Width(), t.Height(), out);
    }

private:
    bool ReadInto(GLuint fbo, int w, int h, Texture& out) {
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        if (fbo == 0) glReadBuffer(GL_BACK);
        // The cast comes first so that the product is worked out in size_t and not in int.
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // GL's row 0 is the bottom one; textures keep the top row first.
        std::vector<uint8_t> flipped(rows.size());
        // With h = 3, output rows 0, 1 and 2 come from GL rows 2, 1 and 0. The same turn is right
        // for the window and for render targets, as GL counts both from the bottom.
        size_t stride = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::memcpy(flipped.data() + y * stride, rows.data() + (h - 1 - y) * stride, stride);
        out.Resize(w, h);
        out.SetPixels(std::move(flipped));
        return true;
    }

    // The name must be spelled as in AllShaders: an unknown one is added to the map with program 0
    // and gives no error here.
    GLuint Program(const char* name) { return programs_[name]; }
    // Gives -1 for a uniform the program lacks or the compiler dropped, and GL ignores writes to
    // -1. That lets MeshUniforms send one full set to all mesh kinds.
    GLint U(GLuint prog, const char* name) { return glGetUniformLocation(prog, name); }

    // Uploads the mesh when it has no GL objects yet or its version has moved on, and otherwise
    // returns at once. The names and the uploaded version are kept in the mesh itself, hence the
    // const_cast. Names are created once and reused for later versions.
    void EnsureMesh(const Mesh& cm) {
        Mesh& m = const_cast<Mesh&>(cm);
        if (m.gpuVao && m.gpuVersion == m.Version()) return;
        if (!m.gpuVao) {
            glGenVertexArrays(1, &m.gpuVao);
            glGenBuffers(1, &m.gpuVbo);
            glGenBuffers(1, &m.gpuIbo);
        }
        std::vector<float> v;
        v.reserve(m.positions.size() * 8);
        for (size_t i = 0; i < m.positions.size(); ++i) {
            Vector3 p = m.positions[i];
            // Short or absent normals and texture coordinates are filled in with up and zero, so
            // each vertex has the full eight floats (32 bytes) the layout below expects.
            Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
            Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        glBindVertexArray(m.gpuVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
        // The index buffer binding is part of the vertex array, so it must be made while that
        // array is bound; DrawInstances and OutlinePass then need to bind only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4), m.indices.data(),
                     GL_STATIC_DRAW);
        // Per-instance data: matrix columns, colour, cut-off.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // A matrix attribute takes four slots, one per column: slots 3 to 6 at bytes 0, 16, 32 and
        // 48, so the matrix must stay first in DrawInstance. The arrays of all meshes point at the
        // one instanceVbo_, which DrawInstances refills before each draw.
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(3 + c);
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), (void*)(sizeof(float) * 4 * c));
            glVertexAttribDivisor(3 + c, 1);
        }
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), (void*)offsetof(DrawInstance, color));
        glVertexAttribDivisor(7, 1);
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), (void*)offsetof(DrawInstance, cut));
        glVertexAttribDivisor(8, 1);
        glBindVertexArray(0);
        m.gpuVersion = m.Version();
    }

    // Returns an up-to-date GL name, uploading if needed; null stands for the white texture. An
    // upload binds the texture to the active unit while an unchanged one is not bound at all, so
    // callers choose the unit first and bind the result themselves. Filter, wrap and mipmaps are
    // read only during an upload, so changing them alone has no effect until the version changes.
    GLuint EnsureTexture(Texture* t) {
        if (!t) t = &white_;
        if (t->gpuHandle && t->gpuVersion == t->Version()) return t->gpuHandle;
        if (!t->gpuHandle) glGenTextures(1, &t->gpuHandle);
        glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels().empty() ? nullptr : t->Pixels().data());
        GLint filter = t->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // Mipmaps are made from level 0, so this has to follow the upload. The mipmap filters are
        // chosen only when the levels exist, since a texture that lacks the levels its filter asks
        // for is incomplete.
        if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        t->mipmaps ? (filter == GL_NEAREST ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                   : filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        t->gpuVersion = t->Version();
        return t->gpuHandle;
    }

    // Creates the framebuffer on first use and takes the size and the depth choice from that
    // moment; later calls return at once. It leaves the new framebuffer bound, and ScenePass binds
    // its own afterwards.
    void EnsureTarget(RenderTarget& t) {
        if (t.gpuFramebuffer) return;
        glGenFramebuffers(1, &t.gpuFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.gpuFramebuffer);
        glGenTextures(1, &t.gpuColor);
        glBindTexture(GL_TEXTURE_2D, t.gpuColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.gpuColor, 0);
        if (t.HasDepth()) {
            glGenRenderbuffers(1, &t.gpuDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.gpuDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.Width(), t.Height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.gpuDepth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render target " + std::to_string(t.Width()) + "x" + std::to_string(t.Height()) +
                       ": framebuffer incomplete");
    }

    // Draws the whole batch in one call. The program and its uniforms must be set beforehand.
    void DrawInstances(const DrawBatch& b) {
        EnsureMesh(*b.mesh);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // glBufferData gives the shared buffer fresh storage, so earlier draws that still read the
        // old contents are not disturbed by the next batch.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(DrawInstance)),
                     b.instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(b.mesh->gpuVao);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.mesh->indices.size()), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
    }

    // Fills the shadow map with depth seen through the plan's shadow matrix. It must come before
    // ScenePass, where MeshUniforms hands the finished map to the mesh programs with the same
    // matrix.
    int ShadowPass(const FramePlan& plan) {
        int calls = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);  // thin and open meshes cast too
        for (const DrawBatch& b : plan.shadowCasters) {
            // The two dissolving kinds need the program that reads a noise map. Material map or
            // fallback is chosen as in MeshUniforms, so the shadow uses the same noise as the
            // visible mesh.
            bool cut = b.shader == ShaderKind::Dissolve || b.shader == ShaderKind::BodyDissolve;
            GLuint p = Program(cut ? "shadow depth cut" : "shadow depth");
            glUseProgram(p);
            glUniformMatrix4fv(U(p, "uViewProj"), 1, GL_FALSE, plan.shadowViewProjection.m);
            if (cut) {
                Texture* noise = b.material ? b.material->GetTexture("_NoiseMap") : nullptr;
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, EnsureTexture(noise ? noise : &noise_));
                glUniform1i(U(p, "uNoise"), 2);
                glActiveTexture(GL_TEXTURE0);
            }
            DrawInstances(b);
            ++calls;
        }
        return calls;
    }

    // Expects program p to be in use already, since glUniform writes to the current program. Unit
    // 0 holds the mesh texture, 1 the shadow map and 2 the noise; unit 0 is made active again at
    // the end.
    void MeshUniforms(GLuint p, const FramePlan& plan, const DrawBatch& b) {
        glUniformMatrix4fv(U(p, "uViewProj"), 1, GL_FALSE, plan.viewProjection.m);
        glUniformMatrix4fv(U(p, "uShadowVP"), 1, GL_FALSE, plan.shadowViewProjection.m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, EnsureTexture(b.texture));
        glUniform1i(U(p, "uTex"), 0);
        // Without a texture the white one is still bound so the sampler has something valid, and
        // this flag tells the shader that it is only a filler.
        glUniform1i(U(p, "uHasTex"), b.texture ? 1 : 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glUniform1i(U(p, "uShadowMap"), 1);
        glUniform1i(U(p, "uShadows"), plan.sunShadows ? 1 : 0);
        glActiveTexture(GL_TEXTURE2);
        Texture* noise = b.material ? b.material->GetTexture("_NoiseMap") : nullptr;
        glBindTexture(GL_TEXTURE_2D, EnsureTexture(noise ? noise : &noise_));
        glUniform1i(U(p, "uNoise"), 2);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(U(p, "uHasSun"), plan.hasSun ? 1 : 0);
        glUniform3f(U(p, "uSunDir"), plan.sunDirection.x, plan.sunDirection.y, plan.sunDirection.z);
        glUniform3f(U(p, "uSunColor"), plan.sunColor.r, plan.sunColor.g, plan.sunColor.b);
        glUniform3f(U(p, "uAmbient"), plan.ambient.r, plan.ambient.g, plan.ambient.b);
        glUniform3f(U(p, "uEye"), plan.cameraPosition.x, plan.cameraPosition.y, plan.cameraPosition.z);
        int n = static_cast<int>(plan.pointLights.size());
        glUniform1i(U(p, "uPointCount"), n);
        float pos[32] = {0}, col[24] = {0};
        for (int i = 0; i < n; ++i) {
            const PointLightData& l = plan.pointLights[i];
            pos[i * 4] = l.position.x, pos[i * 4 + 1] = l.position.y, pos[i * 4 + 2] = l.position.z;
            pos[i * 4 + 3] = l.range;
            col[i * 3] = l.color.r, col[i * 3 + 1] = l.color.g, col[i * 3 + 2] = l.color.b;
        }
        glUniform4fv(U(p, "uPointPos"), 8, pos);
        glUniform3fv(U(p, "uPointColor"), 8, col);
        Color edge = b.material ? b.material->GetColor("_EdgeColor", Color(1.0f, 0.55f, 0.15f, 1)) : Color::white();
        glUniform4f(U(p, "uEdgeColor"), edge.r, edge.g, edge.b, edge.a);
        glUniform1f(U(p, "uEdgeWidth"), b.material ? b.material->GetFloat("_EdgeWidth", 0.06f) : 0.06f);
    }

    int ScenePass(const FramePlan& plan, GLuint fbo) {
        int calls = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, plan.width, plan.height);
        // glClear obeys these masks, so both must be open before the clearing below. The viewport
        // does not limit a clear; the whole framebuffer is wiped.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Any other clear mode falls through both tests and keeps colour and depth as they are.
        if (plan.clear == CameraClear::SolidColor) {
            glClearColor(plan.background.r, plan.background.g, plan.background.b, plan.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        } else if (plan.clear == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view flips z (our world is left-handed), which flips the winding on screen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        for (const DrawBatch& b : plan.opaque) {
            GLuint p = kindPrograms_[static_cast<int>(b.shader)];
            glUseProgram(p);
            MeshUniforms(p, plan, b);
            DrawInstances(b);
            ++calls;
        }
        // See-through and additive meshes, then billboards and ribbons, without depth writes.
        glEnable(GL_BLEND);
        // The depth test stays on, so opaque meshes still hide these, but they do not hide one
        // another. The result therefore depends on the order of plan.blended, which is drawn as
        // given.
        glDepthMask(GL_FALSE);
        for (const DrawBatch& b : plan.blended) {
            // Additive adds colour times alpha to what is there. The other kinds blend alpha with
            // separate factors to keep the target's coverage: source alpha 0.5 over 1 gives 0.5 +
            // 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
            if (b.shader == ShaderKind::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            GLuint p = kindPrograms_[static_cast<int>(b.shader)];
            glUseProgram(p);
            MeshUniforms(p, plan, b);
            DrawInstances(b);
            ++calls;
        }
        glDisable(GL_CULL_FACE);
        calls += EffectPass(plan);
        glDepthMask(GL_TRUE);
        // The outline is drawn as a solid colour, so blending ends before it.
        glDisable(GL_BLEND);
        calls += OutlinePass(plan);
        glBindVertexArray(0);
        return calls;
    }

    // Billboard particles then ribbons, alpha-blended first, additive after.
    int EffectPass(const FramePlan& plan) {
        // Relies on ScenePass having turned blending on and depth writes and culling off. Empty
        // lists are skipped and add nothing to the call count.
        int calls = 0;
        GLuint pp = Program("particles"), ep = Program("effects");
        for (int pass = 0; pass < 2; ++pass) {
            // The additive pass uses factors zero and one for alpha, so glowing effects brighten
            // the colour and leave the target's alpha alone.
            if (pass == 0) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            const auto& particles = pass == 0 ? plan.alphaParticles : plan.additiveParticles;
            if (!particles.empty()) {
                glUseProgram(pp);
                glUniformMatrix4fv(U(pp, "uViewProj"), 1, GL_FALSE, plan.viewProjection.m);
                glUniform3f(U(pp, "uRight"), plan.cameraRight.x, plan.cameraRight.y, plan.cameraRight.z);
                glUniform3f(U(pp, "uUp"), plan.cameraUp.x, plan.cameraUp.y, plan.cameraUp.z);
                glBindVertexArray(particleVao_);
                glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)),
                             particles.data(), GL_STREAM_DRAW);
                // Six vertices make the two triangles of one billboard, repeated per instance: 500
                // particles are 3000 vertices in a single call.
                glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
                ++calls;
            }
            const auto& verts = pass == 0 ? plan.alphaEffects : plan.additiveEffects;
            if (!verts.empty()) {
                glUseProgram(ep);
                glUniformMatrix4fv(U(ep, "uViewProj"), 1, GL_FALSE, plan.viewProjection.m);
                glBindVertexArray(effectVao_);
                glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(EffectVertex)),
                             verts.data(), GL_STREAM_DRAW);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
                ++calls;
            }
        }
        return calls;
    }

    // Marks the outlined meshes in the stencil, then draws them grown along
    // their normals wherever the mark is not: only the rim shows.
    int OutlinePass(const FramePlan& plan) {
        if (plan.outlines.empty()) return 0;
        int calls = 0;
        GLuint p = Program("outline");
        glUseProgram(p);
        glUniformMatrix4fv(U(p, "uViewProj"), 1, GL_FALSE, plan.viewProjection.m);
        glUniform2f(U(p, "uViewport"), static_cast<float>(plan.width), static_cast<float>(plan.height));
        glEnable(GL_STENCIL_TEST);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        // With the depth test off a mesh is marked even where something stands in front of it, and
        // the rim is later drawn over nearer objects as well.
        glDisable(GL_DEPTH_TEST);
        for (const OutlineDraw& o : plan.outlines) {
            EnsureMesh(*o.mesh);
            glUniformMatrix4fv(U(p, "uModel"), 1, GL_FALSE, o.world.m);
            glUniform3f(U(p, "uCentre"), o.mesh->bounds.center.x, o.mesh->bounds.center.y, o.mesh->bounds.center.z);
            glUniform1f(U(p, "uWidth"), 0.0f);
            glBindVertexArray(o.mesh->gpuVao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(o.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The first loop has marked all meshes with 1 before any rim is drawn, so where two
        // outlined meshes overlap, neither rim cuts into the other. Width 0 marked the mesh at its
        // own size; now the grown mesh passes only outside the marks. Each outline costs two
        // calls.
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        for (const OutlineDraw& o : plan.outlines) {
            glUniformMatrix4fv(U(p, "uModel"), 1, GL_FALSE, o.world.m);
            glUniform3f(U(p, "uCentre"), o.mesh->bounds.center.x, o.mesh->bounds.center.y, o.mesh->bounds.center.z);
            glUniform1f(U(p, "uWidth"), o.width);
            glUniform4f(U(p, "uColor"), o.color.r, o.color.g, o.color.b, o.color.a);
            glBindVertexArray(o.mesh->gpuVao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(o.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
        glDisable(GL_STENCIL_TEST);
        // Later passes and the next frame's clear count on the depth test and depth writes being
        // on again.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        return calls;
    }

    // Draws one triangle with no vertex data: the core profile still wants a vertex array bound,
    // and the empty one serves, so the vertex shader has to make the corners itself. Uniforms and
    // textures must be set before the call; uniform values stay with the program when it is
    // selected again.
    void FullScreen(GLuint prog, GLuint fbo, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glUseProgram(prog);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Takes the picture in scene_, so ScenePass must have drawn there first, and plan.post must
    // not be null. It writes the result to destination and returns 1 call without bloom or 6 with
    // it: one bright pass, four blurs and the composite.
    int PostPass(const FramePlan& plan, GLuint destination) {
        const PostEffects& fx = *plan.post;
        int calls = 0;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        bool bloom = fx.bloom && fx.bloomIntensity > 0;
        // Bloom works at half size, which makes the blur wider and cheaper: 1280x720 becomes
        // 640x360. The lower bound keeps a picture one pixel wide from asking for a texture of
        // width 0.
        int bw = std::max(1, plan.width / 2), bh = std::max(1, plan.height / 2);
        if (bloom) {
            bloomA_.Ensure(bw, bh, false);
            bloomB_.Ensure(bw, bh, false);
            GLuint bp = Program("bloom bright pass");
            glUseProgram(bp);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scene_.color);
            glUniform1i(U(bp, "uSource"), 0);
            glUniform1f(U(bp, "uThreshold"), fx.bloomThreshold);
            FullScreen(bp, bloomA_.fbo, bw, bh);
            ++calls;
            GLuint blur = Program("bloom blur");
            glUseProgram(blur);
            glUniform1i(U(blur, "uSource"), 0);
            // A pass cannot read the texture it writes, so each round blurs sideways from A into B
            // and then up and down from B into A. The result ends in bloomA_ after any number of
            // rounds, and the composite reads it there.
            for (int i = 0; i < 2; ++i) {
                glBindTexture(GL_TEXTURE_2D, bloomA_.color);
                glUniform2f(U(blur, "uStep"), 1.5f / bw, 0);
                FullScreen(blur, bloomB_.fbo, bw, bh);
                glBindTexture(GL_TEXTURE_2D, bloomB_.color);
                glUniform2f(U(blur, "uStep"), 0, 1.5f / bh);
                FullScreen(blur, bloomA_.fbo, bw, bh);
                calls += 2;
            }
        }
        GLuint cp = Program("screen composite");
        glUseProgram(cp);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_.color);
        glUniform1i(U(cp, "uSource"), 0);
        glActiveTexture(GL_TEXTURE1);
        // Unit 1 gets a valid texture even without bloom; the intensity sent below is then 0.
        glBindTexture(GL_TEXTURE_2D, bloom ? bloomA_.color : EnsureTexture(nullptr));
        glUniform1i(U(cp, "uBloom"), 1);
        glActiveTexture(GL_TEXTURE0);
        glUniform1f(U(cp, "uBloomIntensity"), bloom ? fx.bloomIntensity : 0.0f);
        bool grade = fx.colorGrading;
        glUniform1f(U(cp, "uBrightness"), grade ? fx.BrightnessFactor() : 1.0f);
        // Settings are percentages around zero: 25 gives a factor of 1.25, -100 gives 0, and
        // anything lower is held at 0 so the factor cannot turn negative. With grading off the
        // factors are 1.
        glUniform1f(U(cp, "uSaturation"), grade ? std::max(0.0f, 1.0f + fx.saturation / 100.0f) : 1.0f);
        glUniform1f(U(cp, "uContrast"), grade ? std::max(0.0f, 1.0f + fx.contrast / 100.0f) : 1.0f);
        FullScreen(cp, destination, plan.width, plan.height);
        glEnable(GL_DEPTH_TEST);
        return calls + 1;
    }

    // Owns the programs; kindPrograms_ holds copies of some of these names and must not delete
    // them.
    std::map<std::string, GLuint> programs_;
    GLuint kindPrograms_[static_cast<int>(ShaderKind::Count)] = {};  // the mesh programs by shader kind
    GLuint emptyVao_ = 0, instanceVbo_ = 0, effectVao_ = 0, effectVbo_ = 0, overlayVao_ = 0, overlayVbo_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    // scene_ has the picture before the screen effects, and the other two trade places during the
    // blur. They are sized on use and freed in the destructor.
    Surface scene_, bloomA_, bloomB_;
    Texture white_, noise_;
};

// Draws one camera's plan and returns the number of draw calls. With screen effects the scene goes
// to scene_ first, because they need it as a texture; otherwise it is drawn straight to the
// destination, which is the window (0) unless the camera has a target texture.
int GlBackend::DrawPlan(const FramePlan& plan) {
    int calls = 0;
    if (plan.sunShadows) calls += ShadowPass(plan);
    GLuint destination = 0;
    if (plan.camera && plan.camera->targetTexture) {
        EnsureTarget(*plan.camera->targetTexture);
        destination = plan.camera->targetTexture->gpuFramebuffer;
    }
    if (plan.post) {
        scene_.Ensure(plan.width, plan.height, true);
        // The camera's earlier picture is kept when it does not clear.
        if (plan.clear != CameraClear::SolidColor) {
            // Only colour is copied, pixel for pixel, before ScenePass draws over it. Binding
            // GL_FRAMEBUFFER there sets the read and draw sides together again.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
            glBlitFramebuffer(0, 0, plan.width, plan.height, 0, 0, plan.width, plan.height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        calls += ScenePass(plan, scene_.fbo);
        calls += PostPass(plan, destination);
    } else {
        calls += ScenePass(plan, destination);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return calls;
}

// Draws the quads over the window in list order, so later ones cover earlier ones. Only neighbours
// are merged, which keeps that order: textures A, A, B, A take three draws, not two.
int GlBackend::DrawOverlay(const std::vector<OverlayQuad>& quads) {
    if (quads.empty()) return 0;
    int calls = 0;
    float sw = static_cast<float>(Screen::Width()), sh = static_cast<float>(Screen::Height());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::Width(), Screen::Height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLuint p = Program("overlay");
    glUseProgram(p);
    glUniform2f(U(p, "uScreen"), sw, sh);
    glUniform1i(U(p, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    std::vector<float> verts;
    size_t i = 0;
    while (i < quads.size()) {
        // A run of quads with the same texture and clip is one draw.
        size_t j = i;
        verts.clear();
        // The first test holds because j starts at i, so each run takes at least one quad and the
        // outer loop moves on.
        while (j < quads.size() && quads[j].texture == quads[i].texture && quads[j].clip == quads[i].clip) {
            const OverlayQuad& q = quads[j];
            float cx = q.rect.x + q.rect.width * 0.5f, cy = q.rect.y + q.rect.height * 0.5f;
            float a = q.rotationDegrees * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
            // Turns an offset from the quad's centre by the angle and adds the centre back, so a
            // quad spins in place. At 90 degrees the offset (10, 0) becomes (0, 10).
            auto corner = [&](float dx, float dy, float u, float v) {
                float x = cx + dx * cs - dy * sn, y = cy + dx * sn + dy * cs;
                verts.insert(verts.end(), {x, y, u, v, q.color.r, q.color.g, q.color.b, q.color.a});
            };
            float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
            float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.width, v1 = q.uv.y + q.uv.height;
            // Two triangles sharing a diagonal, six vertices or 48 floats per quad. Culling is
            // off, so their winding does not matter, even for a rect with a negative size.
            corner(-hw, -hh, u0, v0), corner(hw, -hh, u1, v0), corner(hw, hh, u1, v1);
            corner(-hw, -hh, u0, v0), corner(hw, hh, u1, v1), corner(-hw, hh, u0, v1);
            ++j;
        }
        const OverlayQuad& first = quads[i];
        // A clip width of zero or less means the run is not clipped, so the scissor left by an
        // earlier run has to be turned off.
        if (first.clip.width > 0) {
            glEnable(GL_SCISSOR_TEST);
            // Clips count y from the top and GL from the bottom. On a 720 high screen, a clip at y
            // 100 with height 50 starts at 720 - 100 - 50 = 570. A negative height is raised to 0
            // because GL rejects the call otherwise.
            glScissor(static_cast<GLint>(first.clip.x), static_cast<GLint>(sh - first.clip.y - first.clip.height),
                      static_cast<GLsizei>(first.clip.width), static_cast<GLsizei>(std::max(0.0f, first.clip.height)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, EnsureTexture(first.texture));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size() / 8));
        ++calls;
        i = j;
    }
    // A scissor left on would also cut the next frame's clears and blits.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return calls;
}

}  // namespace

// The context must be current on the calling thread. On failure it returns null with the reason in
// error, and the half-built backend is destroyed on the way out.
std::unique_ptr<RenderBackend> MakeGlBackend(std::string& error) {
    auto b = std::make_unique<GlBackend>();
    if (!b->Init(error)) return nullptr;
    return b;
}
