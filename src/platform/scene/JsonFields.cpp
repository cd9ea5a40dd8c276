#include "JsonFields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <set>

#include "platform/scene/Assets.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Types.h"

using nlohmann::json;

std::string ReadableTypeName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    std::free(d);
    return out;
}

double FloatForJson(float f) {
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

namespace {
const char* KindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "true or false";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

class Reader final : public FieldVisitor {
public:
    // Reads the members of an object.
    Reader(const json& obj, std::string path, JsonReadContext& ctx) : obj_(&obj), path_(std::move(path)), ctx_(ctx) {}
    // Reads one value (an element of a list), whatever name it is visited under.
    static Reader ForValue(const json& value, std::string path, JsonReadContext& ctx) {
        Reader r(value, std::move(path), ctx);
        r.single_ = true;
        return r;
    }

    void CheckUnknown(std::initializer_list<std::string_view> reserved) const {
        if (!ctx_.strict || single_) return;
        for (auto it = obj_->begin(); it != obj_->end(); ++it) {
            if (seen_.count(it.key())) continue;
            bool isReserved = false;
            for (auto r : reserved) isReserved |= r == it.key();
            if (!isReserved) Fail(it.key(), "unknown field");
        }
    }

    void Visit(std::string_view n, bool& v) override {
        if (auto* m = Member(n)) {
            if (!m->is_boolean()) Expected(n, "true or false", *m);
            v = m->get<bool>();
        }
    }
    void Visit(std::string_view n, int& v) override {
        if (auto* m = Member(n)) v = Int(n, *m);
    }
    void Visit(std::string_view n, float& v) override {
        if (auto* m = Member(n)) v = Number(n, *m);
    }
    void Visit(std::string_view n, std::string& v) override {
        if (auto* m = Member(n)) {
            if (!m->is_string()) Expected(n, "a string", *m);
            v = m->get<std::string>();
        }
    }
    void Visit(std::string_view n, Vector2& v) override {
        if (auto* m = Member(n)) {
            float f[2];
            Floats(n, *m, f, 2, 2, "xy");
            v = {f[0], f[1]};
        }
    }
    void Visit(std::string_view n, Vector3& v) override {
        if (auto* m = Member(n)) {
            float f[3];
            Floats(n, *m, f, 3, 3, "xyz");
            v = {f[0], f[1], f[2]};
        }
    }
    void Visit(std::string_view n, Vector4& v) override {
        if (auto* m = Member(n)) {
            float f[4];
            Floats(n, *m, f, 4, 4, "xyzw");
            v = {f[0], f[1], f[2], f[3]};
        }
    }
    void Visit(std::string_view n, Quaternion& v) override {
        if (auto* m = Member(n)) {
            float f[4] = {0, 0, 0, 1};
            int count = Floats(n, *m, f, 3, 4, "xyzw");
            // Three numbers are Euler angles in degrees, four a quaternion.
            v = count == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).Normalized();
        }
    }
    void Visit(std::string_view n, Color& v) override {
        if (auto* m = Member(n)) {
            if (m->is_string()) {
                v = Hex(n, m->get<std::string>());
                return;
            }
            float f[4] = {0, 0, 0, 1};
            Floats(n, *m, f, 3, 4, "rgba");
            v = {f[0], f[1], f[2], f[3]};
        }
    }
    void Visit(std::string_view n, LayerMask& v) override {
        auto* m = Member(n);
        if (!m) return;
        if (m->is_array()) {
            uint32_t bits = 0;
            for (auto& e : *m) {
                if (!e.is_string()) Expected(n, "an array of layer names", *m);
                int l = LayerMask::NameToLayer(e.get<std::string>());
                if (l < 0) Fail(n, "unknown layer \"" + e.get<std::string>() + "\"");
                bits |= 1u << l;
            }
            v = LayerMask(bits);
        } else {
            v = LayerMask(static_cast<uint32_t>(static_cast<int64_t>(Number(n, *m))));
        }
    }
    void Visit(std::string_view n, Rect& v) override {
        if (auto* m = Member(n)) {
            float f[4];
            if (m->is_object()) {
                const char* keys[] = {"x", "y", "width", "height"};
                for (int i = 0; i < 4; ++i) f[i] = m->contains(keys[i]) ? Number(n, (*m)[keys[i]]) : 0.0f;
            } else {
                Floats(n, *m, f, 4, 4, "");
            }
            v = {f[0], f[1], f[2], f[3]};
        }
    }
    void VisitRef(std::string_view n, RefSlot& slot) override {
        auto* m = Member(n);
        if (!m) return;
        if (m->is_null()) {
            slot.Set(nullptr);
            return;
        }
        if (!m->is_string()) Expected(n, "an object path", *m);
        if (!ctx_.resolveObject) Fail(n, "references to scene objects are not allowed here");
        // "Body/Head" names an object (or the reference's type on it);
        // "Body/Head:BoxCollider" the first component of that type on it.
        std::string full = m->get<std::string>();
        size_t colon = full.rfind(':');
        std::string p = colon == std::string::npos ? full : full.substr(0, colon);
        SceneObject* obj = ctx_.resolveObject(p);
        if (!obj) Fail(n, "no object at path \"" + p + "\"");
        if (colon != std::string::npos) {
            std::string type = full.substr(colon + 1);
            for (int i = 0; i < obj->ComponentCount(); ++i) {
                Component* c = obj->ComponentAt(i);
                if (Types::NameOf(*c) != type) continue;
                if (!slot.Set(c)) Fail(n, "a " + type + " does not fit this reference");
                return;
            }
            Fail(n, "no " + type + " on object \"" + p + "\"");
        }
        Object* target = slot.FindOn(*obj);
        if (!target) Fail(n, "no " + ReadableTypeName(slot.TargetKind()) + " on object \"" + p + "\"");
        slot.Set(target);
    }
    void VisitAsset(std::string_view n, AssetSlot& slot) override {
        auto* m = Member(n);
        if (!m) return;
        if (m->is_null()) {
            slot.Set(nullptr);
            return;
        }
        if (!m->is_string()) Expected(n, "an asset id", *m);
        if (!ctx_.assets) Fail(n, "asset references are not allowed here");
        std::string id = m->get<std::string>();
        std::string err;
        Asset* a = ctx_.assets->LoadAny(id, &err);
        if (!a) Fail(n, "missing asset \"" + id + "\" (" + err + ")");
        if (!slot.Set(a)) Fail(n, "asset \"" + id + "\" is not a " + ReadableTypeName(slot.AssetType().name()));
    }
    void VisitList(std::string_view n, ListSlot& list) override {
        auto* m = Member(n);
        if (!m) return;
        if (!m->is_array()) Expected(n, "an array", *m);
        list.Resize(m->size());
        for (size_t i = 0; i < m->size(); ++i) {
            Reader r = ForValue((*m)[i], Path(n) + "/" + std::to_string(i), ctx_);
            list.VisitElement(i, r);
        }
    }
    void VisitRecord(std::string_view n, RecordSlot& rec) override {
        auto* m = Member(n);
        if (!m) return;
        if (!m->is_object()) Expected(n, "an object", *m);
        Reader r(*m, Path(n), ctx_);
        rec.VisitFields(r);
        r.CheckUnknown({});
    }

private:
    const json* Member(std::string_view n) {
        if (single_) return obj_;
        seen_.insert(std::string(n));
        auto it = obj_->find(n);
        return it == obj_->end() ? nullptr : &*it;
    }
    std::string Path(std::string_view n) const { return single_ ? path_ : path_ + "/" + std::string(n); }
    [[noreturn]] void Fail(std::string_view n, const std::string& what) const {
        throw ContentError{ctx_.file + ": " + Path(n) + ": " + what};
    }
    [[noreturn]] void Expected(std::string_view n, const char* what, const json& got) const {
        Fail(n, std::string("expected ") + what + ", got " + KindOf(got));
    }
    float Number(std::string_view n, const json& v) const {
        if (!v.is_number()) Expected(n, "a number", v);
        double d = v.get<double>();
        if (!std::isfinite(d)) Fail(n, "the number is not finite");
        return static_cast<float>(d);
    }
    int Int(std::string_view n, const json& v) const {
        if (v.is_number_integer()) return v.get<int>();
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (std::floor(d) == d && std::fabs(d) < 2147483647.0) return static_cast<int>(d);
        }
        Expected(n, "a whole number", v);
    }
    // Reads an array of min..max numbers, or an object with the named components.
    int Floats(std::string_view n, const json& v, float* out, int min, int max, const char* keys) const {
        if (v.is_array()) {
            int count = static_cast<int>(v.size());
            if (count < min || count > max)
                Fail(n, "expected " + std::to_string(min) + (min == max ? "" : " to " + std::to_string(max)) +
                            " numbers, got " + std::to_string(count));
            for (int i = 0; i < count; ++i) out[i] = Number(n, v[i]);
            return count;
        }
        if (v.is_object() && keys[0]) {
            int count = 0;
            for (int i = 0; keys[i] && i < max; ++i) {
                std::string k(1, keys[i]);
                if (v.contains(k)) {
                    out[i] = Number(n, v[k]);
                    count = i + 1;
                }
            }
            return std::max(count, min);
        }
        Expected(n, "an array of numbers", v);
    }
    Color Hex(std::string_view n, const std::string& s) const {
        auto hex = [&](size_t i) -> float {
            unsigned value = 0;
            auto r = std::from_chars(s.data() + i, s.data() + i + 2, value, 16);
            if (r.ec != std::errc() || r.ptr != s.data() + i + 2) Fail(n, "bad colour \"" + s + "\"");
            return value / 255.0f;
        };
        if (s.size() != 7 && s.size() != 9) Fail(n, "expected a colour as \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') Fail(n, "bad colour \"" + s + "\"");
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }

    const json* obj_;
    std::string path_;
    JsonReadContext& ctx_;
    bool single_ = false;
    std::set<std::string, std::less<>> seen_;
};

class Writer final : public FieldVisitor {
public:
    explicit Writer(nlohmann::ordered_json& out, bool single = false) : out_(out), single_(single) {}
    void Visit(std::string_view n, bool& v) override { Slot(n) = v; }
    void Visit(std::string_view n, int& v) override { Slot(n) = v; }
    void Visit(std::string_view n, float& v) override { Slot(n) = FloatForJson(v); }
    void Visit(std::string_view n, std::string& v) override { Slot(n) = v; }
    void Visit(std::string_view n, Vector2& v) override { Obj(n, {{"x", v.x}, {"y", v.y}}); }
    void Visit(std::string_view n, Vector3& v) override { Obj(n, {{"x", v.x}, {"y", v.y}, {"z", v.z}}); }
    void Visit(std::string_view n, Vector4& v) override { Obj(n, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}); }
    void Visit(std::string_view n, Quaternion& v) override { Obj(n, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}); }
    void Visit(std::string_view n, Color& v) override { Obj(n, {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}}); }
    void Visit(std::string_view n, LayerMask& v) override { Slot(n) = v.value; }
    void Visit(std::string_view n, Rect& v) override {
        Obj(n, {{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}});
    }
    void VisitAsset(std::string_view n, AssetSlot& slot) override {
        Asset* a = slot.Get();
        Slot(n) = a ? nlohmann::ordered_json(a->Id()) : nlohmann::ordered_json(nullptr);
    }
    void VisitList(std::string_view n, ListSlot& list) override {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (size_t i = 0; i < list.Size(); ++i) {
            nlohmann::ordered_json item;
            Writer w(item, true);
            list.VisitElement(i, w);
            arr.push_back(std::move(item));
        }
        Slot(n) = std::move(arr);
    }
    void VisitRecord(std::string_view n, RecordSlot& rec) override {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        Writer w(obj);
        rec.VisitFields(w);
        Slot(n) = std::move(obj);
    }

private:
    nlohmann::ordered_json& Slot(std::string_view n) { return single_ ? out_ : out_[std::string(n)]; }
    void Obj(std::string_view n, std::initializer_list<std::pair<const char*, float>> parts) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (auto& [k, v] : parts) o[k] = FloatForJson(v);
        Slot(n) = std::move(o);
    }
    nlohmann::ordered_json& out_;
    bool single_;
};
}  // namespace

void ReadFields(const json& obj, const std::string& jsonPath, const VisitFn& visit, JsonReadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    if (!obj.is_object()) throw ContentError{ctx.file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": expected an object"};
    Reader r(obj, jsonPath, ctx);
    visit(r);
    r.CheckUnknown(reserved);
}

nlohmann::ordered_json WriteFields(const VisitFn& visit) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    Writer w(out);
    visit(w);
    return out;
}
