/*
 * Stores a material's shader and its named floats, colours and textures, and works out a hash for
 * grouping draws. Properties sit in lists searched by name; a setter overwrites the entry it finds
 * or appends a new one. Changes raise version_, and BatchHash compares that with the version it
 * last hashed to decide whether its cached value still holds. New code that alters a property must
 * raise version_ too, or BatchHash returns a stale value.
 */
#include "Material.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/Fields.h"

void MaterialFloat::VisitFields(FieldVisitor& v) {
    v("name", name);
    v("value", value);
}
void MaterialColor::VisitFields(FieldVisitor& v) {
    v("name", name);
    v("value", value);
}
void MaterialTexture::VisitFields(FieldVisitor& v) {
    v("name", name);
    v("texture", texture);
}

namespace {
// Returns the first match, so a later entry with the same name is ignored. The pointer aims into
// the vector and must not be kept across a push_back. The cast gives the null return the same type
// as &e, const or not, which the deduced return type needs.
template <class List>
auto* FindNamed(List& list, std::string_view name) {
    for (auto& e : list)
        if (e.name == name) return &e;
    return static_cast<decltype(&list[0])>(nullptr);
}
}  // namespace

const std::vector<std::string>& Material::ShaderNames() {
    // A name's position is its ShaderKind value, so the list and the enum must change together:
    // "freeze" is at index 2 and ShaderKind::Freeze is 2.
    static const std::vector<std::string> names = {"lit",    "dissolve", "freeze",     "body_dissolve",
                                                   "unlit",  "additive", "transparent"};
    return names;
}

void ShaderName::Set(std::string name) {
    name_ = std::move(name);
    const auto& names = Material::ShaderNames();
    auto it = std::find(names.begin(), names.end(), name_);
    known_ = it != names.end();
    kind_ = known_ ? static_cast<ShaderKind>(it - names.begin()) : ShaderKind::Lit;
}

bool Material::SetShader(std::string name, std::string* why) {
    // Checked before anything is assigned, so a refused name leaves both shader and version as
    // they were.
    if (!IsKnownShader(name)) {
        std::string all;
        for (const auto& n : ShaderNames()) all += (all.empty() ? "" : ", ") + n;
        std::string text = "unknown shader \"" + name + "\" (one of " + all + ")";
        if (why) *why = text;
        else Log::Warning((Id().empty() ? std::string("material") : Id()) + ": " + text + "; it keeps \"" +
                          shader_.Name() + "\"");
        return false;
    }
    // Setting the same shader again succeeds without raising the version, which keeps the cached
    // hash.
    if (shader_.Name() == name) return true;
    shader_ = std::move(name);
    ++version_;
    return true;
}

bool Material::IsKnownShader(std::string_view name) {
    const auto& n = ShaderNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

void Material::SetFloat(std::string_view name, float value) {
    if (auto* f = FindNamed(floats_, name)) {
        f->value = value;
    } else {
        floats_.push_back({std::string(name), value});
    }
    ++version_;
}

float Material::GetFloat(std::string_view name, float fallback) const {
    auto* f = FindNamed(floats_, name);
    return f ? f->value : fallback;
}
bool Material::HasFloat(std::string_view name) const { return FindNamed(floats_, name) != nullptr; }

void Material::SetColor(std::string_view name, Color value) {
    if (auto* c = FindNamed(colors_, name)) {
        c->value = value;
    } else {
        colors_.push_back({std::string(name), value});
    }
    ++version_;
}

Color Material::GetColor(std::string_view name, Color fallback) const {
    auto* c = FindNamed(colors_, name);
    return c ? c->value : fallback;
}
bool Material::HasColor(std::string_view name) const { return FindNamed(colors_, name) != nullptr; }

// A null texture is stored like any other: the entry stays in the list and BatchHash still mixes
// in its name.
void Material::SetTexture(std::string_view name, Texture* texture) {
    if (auto* t = FindNamed(textures_, name)) {
        t->texture = texture;
    } else {
        textures_.push_back({std::string(name), texture});
    }
    ++version_;
}

Texture* Material::GetTexture(std::string_view name) const {
    auto* t = FindNamed(textures_, name);
    return t ? t->texture.Get() : nullptr;
}

Color Material::MainColor() const {
    if (HasColor("_BaseColor")) return GetColor("_BaseColor");
    return GetColor("_Color", Color::white());
}

Texture* Material::MainTexture() const {
    // An entry that holds null counts as missing here, so the search moves on to the next name.
    for (const char* n : {"_BaseMap", "_MainTexture", "_MainTex"})
        if (Texture* t = GetTexture(n)) return t;
    return nullptr;
}

void Material::VisitFields(FieldVisitor& v) {
    // Through the setter, so a loaded or copied name is checked and bumps the version.
    v.Bound("shader", [this] { return shader_.Name(); },
            [this](const std::string& s, std::string& why) { return SetShader(s, &why); });
    v("floats", floats_);
    v("colors", colors_);
    v("textures", textures_);
    // The visitor gets the lists themselves and may have changed them without the setters, so the
    // version goes up after each visit.
    ++version_;
}


namespace {
bool IsInstancedProperty(const std::string& n) {
    return n == "_BaseColor" || n == "_Color" || n == "_Dissolve" || n == "_cutoff";
}
}  // namespace

uint64_t Material::BatchHash() const {
    // version_ starts at 1 and hashVersion_ at 0, so the first call computes the hash.
    if (hashVersion_ == version_) return hash_;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    auto mixFloat = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        mix(bits);
    };
    mix(std::hash<std::string>()(shader_.Name()));
    for (const auto& f : floats_)
        if (!IsInstancedProperty(f.name)) {
            mix(std::hash<std::string>()(f.name));
            mixFloat(f.value);
        }
    for (const auto& c : colors_)
        if (!IsInstancedProperty(c.name)) {
            mix(std::hash<std::string>()(c.name));
            mixFloat(c.value.r), mixFloat(c.value.g), mixFloat(c.value.b), mixFloat(c.value.a);
        }
    for (const auto& t : textures_) {
        mix(std::hash<std::string>()(t.name));
        // Textures count by address, not content, so the hash has meaning only within one run.
        mix(reinterpret_cast<uintptr_t>(t.texture.Get()));
    }
    hash_ = h;
    hashVersion_ = version_;
    return h;
}
