#pragma once
// A material: a shader name plus named properties (floats, colours,
// textures). Materials are data assets shared by every renderer that names
// them; a renderer that changes one works on its own copy (see Renderer).
//
// Shaders:
//   lit           "_BaseMap" texture, "_BaseColor"; the directional light with
//                 its shadow, ambient light and point lights
//   dissolve      lit, cut away by noise as "_Dissolve" goes from 0 (whole)
//                 to 1 (gone), with a glowing edge ("_EdgeColor", "_EdgeWidth")
//   freeze        icy look over "_MainTexture"
//   body_dissolve lit, cut away as "_cutoff" goes from 0 (whole) to 1 (gone)
//   unlit         "_BaseMap" x "_BaseColor", no lighting
//   additive      unlit and added to the picture (effects)
//   transparent   see-through "_BaseColor" (its alpha), for preview copies
//
// JSON: {"type": "Material", "shader": "lit",
//        "colors": [{"name": "_BaseColor", "value": [1, 0, 0, 1]}],
//        "floats": [{"name": "_Dissolve", "value": 0}],
//        "textures": [{"name": "_BaseMap", "texture": "textures/crate"}]}
// Error tier: content. An unknown shader is refused by SetShader: loading
// logs a warning naming the file and JSON path, and the material keeps the
// shader it had ("lit" for a new one).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Asset.h"

class Texture;
class FieldVisitor;

// The shaders by kind, in the order of Material::ShaderNames().
enum class ShaderKind { Lit = 0, Dissolve, Freeze, BodyDissolve, Unlit, Additive, Transparent, Count };

// A shader's name with its kind worked out whenever the name is set, so the
// renderer never compares strings per drawn piece. An unknown name keeps its
// text (for the load warning) and draws as lit.
class ShaderName {
public:
    ShaderName(std::string name = "lit") { Set(std::move(name)); }
    ShaderName(const char* name) { Set(name); }
    ShaderName& operator=(std::string name) {
        Set(std::move(name));
        return *this;
    }
    ShaderName& operator=(const char* name) {
        Set(name);
        return *this;
    }
    const std::string& Name() const { return name_; }
    operator const std::string&() const { return name_; }
    ShaderKind Kind() const { return kind_; }
    bool Known() const { return known_; }
    friend bool operator==(const ShaderName& a, std::string_view b) { return a.name_ == b; }
    friend std::ostream& operator<<(std::ostream& o, const ShaderName& s) { return o << s.name_; }

private:
    void Set(std::string name);
    std::string name_;
    ShaderKind kind_ = ShaderKind::Lit;
    bool known_ = true;
};

struct MaterialFloat {
    std::string name;
    float value = 0;
    void VisitFields(FieldVisitor& v);
};
struct MaterialColor {
    std::string name;
    Color value = Color::white();
    void VisitFields(FieldVisitor& v);
};
struct MaterialTexture {
    std::string name;
    AssetRef<Texture> texture;
    void VisitFields(FieldVisitor& v);
};

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string shaderName) { SetShader(std::move(shaderName)); }

    // The shader by name (see above); its kind is resolved when it is set.
    const ShaderName& Shader() const { return shader_; }
    // Sets the shader and changes Version(). An unknown name is refused:
    // false, the shader stays, and `why` says so (without `why`, a warning
    // naming the material is logged). Loading and copying go through here.
    bool SetShader(std::string name, std::string* why = nullptr);
    static bool IsKnownShader(std::string_view name);
    static const std::vector<std::string>& ShaderNames();

    void SetFloat(std::string_view name, float value);
    // `fallback` when the material has no such float.
    float GetFloat(std::string_view name, float fallback = 0) const;
    bool HasFloat(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name, Color fallback = Color::white()) const;
    bool HasColor(std::string_view name) const;
    // The texture is not owned; null clears the slot.
    void SetTexture(std::string_view name, Texture* texture);
    Texture* GetTexture(std::string_view name) const;

    // The main colour: "_BaseColor", else "_Color", else white.
    Color MainColor() const;
    void SetMainColor(Color c) { SetColor("_BaseColor", c); }
    // The main texture: "_BaseMap", else "_MainTexture", else "_MainTex", else null.
    Texture* MainTexture() const;

    const std::vector<MaterialFloat>& Floats() const { return floats_; }
    const std::vector<MaterialColor>& Colors() const { return colors_; }
    const std::vector<MaterialTexture>& Textures() const { return textures_; }
    // Changes whenever a property or the shader changes.
    uint64_t Version() const { return version_; }
    // A hash of everything but the per-instance properties ("_BaseColor",
    // "_Color", "_Dissolve", "_cutoff"): materials with equal hashes and the
    // same shader can be drawn in one batch. Cached until the next change.
    uint64_t BatchHash() const;

    void VisitFields(FieldVisitor& v) override;

private:
    ShaderName shader_ = "lit";
    std::vector<MaterialFloat> floats_;
    std::vector<MaterialColor> colors_;
    std::vector<MaterialTexture> textures_;
    uint64_t version_ = 1;
    mutable uint64_t hashVersion_ = 0, hash_ = 0;
};
