/*
 * Reduces the live objects of the engine's scenes to a number that can be compared between runs.
 * Walk first gives every live object and component a place; HashObject then feeds each object's
 * state into a Hasher, with component fields arriving through HashVisitor. The places must be
 * complete before hashing starts, because a reference may point to an object that comes later. Of
 * runs one Hasher through all objects, while ObjectLines starts a new one per object over the same
 * places.
 */
#include "StateHash.h"

#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Fields.h"
#include "platform/scene/JsonFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Types.h"

namespace {

// FNV-1a over bytes: a change of any one byte always changes the result
// (each step is a bijection of the running value), which is what a
// "did anything differ" hash needs.
class Hasher {
public:
    void Bytes(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    // The bytes go in as they lie in memory, so hashes compare only between machines of the same
    // byte order.
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void I64(int64_t v) { Bytes(&v, sizeof v); }
    // Works on the bit pattern, not the value: 0.0 and -0.0 compare equal as floats but hash
    // differently.
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    // Length first, so "ab"+"c" and "a"+"bc" differ.
    void Text(std::string_view s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    void Tag(char c) { Bytes(&c, 1); }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// Everything a walk reaches gets its place in scene order; references hash as places.
using Places = std::unordered_map<const Object*, int64_t>;

// Writes each field as name, kind letter and value into a Hasher it does not own. It keeps
// references to both the Hasher and the places, so both must outlive it.
class HashVisitor final : public FieldVisitor {
public:
    HashVisitor(Hasher& h, const Places& places) : h_(h), places_(places) {}

    void Visit(std::string_view n, bool& b) override { Field(n, 'b').Tag(b ? 1 : 0); }
    void Visit(std::string_view n, int& i) override { Field(n, 'i').I64(i); }
    void Visit(std::string_view n, int64_t& i) override { Field(n, 'l').I64(i); }
    void Visit(std::string_view n, float& f) override { Field(n, 'f').Float(f); }
    void Visit(std::string_view n, std::string& s) override { Field(n, 's').Text(s); }
    void Visit(std::string_view n, Vector2& v) override { Floats(n, '2', {v.x, v.y}); }
    void Visit(std::string_view n, Vector3& v) override { Floats(n, '3', {v.x, v.y, v.z}); }
    void Visit(std::string_view n, Vector4& v) override { Floats(n, '4', {v.x, v.y, v.z, v.w}); }
    void Visit(std::string_view n, Quaternion& q) override { Floats(n, 'q', {q.x, q.y, q.z, q.w}); }
    void Visit(std::string_view n, Color& c) override { Floats(n, 'c', {c.r, c.g, c.b, c.a}); }
    void Visit(std::string_view n, LayerMask& m) override { Field(n, 'm').U64(m.value); }
    void Visit(std::string_view n, Rect& r) override { Floats(n, 'r', {r.x, r.y, r.width, r.height}); }
    void VisitEnum(std::string_view n, EnumSlot& slot) override { Field(n, 'e').I64(slot.Get()); }
    // Real places start at 0, which leaves -1 free for a null reference and -2 for a target
    // outside the walked scenes.
    void VisitRef(std::string_view n, RefSlot& slot) override {
        Field(n, 'R');
        Object* target = slot.Get();
        if (!target) {
            h_.I64(-1);
            return;
        }
        auto it = places_.find(target);
        if (it != places_.end()) {
            h_.I64(it->second);
            return;
        }
        // Outside the scenes (a template's prototype, say): its name stands for it.
        h_.I64(-2);
        if (auto* o = dynamic_cast<SceneObject*>(target)) h_.Text(o->name);
        else if (auto* c = dynamic_cast<Component*>(target)) h_.Text(Types::NameOf(*c));
    }
    void VisitAsset(std::string_view n, AssetSlot& slot) override {
        Field(n, 'A');
        Asset* a = slot.Get();
        if (!a) h_.I64(-1);
        else h_.Text(a->Id());
    }
    void VisitList(std::string_view n, ListSlot& list) override {
        // The size goes in first, so an element moving from the end of one list to the start of
        // the next changes the hash. Elements come back through this same visitor, which also
        // handles nested lists and records.
        Field(n, 'L').U64(list.Size());
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
    }
    void VisitRecord(std::string_view n, RecordSlot& record) override {
        Field(n, '{');
        record.VisitFields(*this);
        // A record writes no field count; the closing mark shows where its fields end and those of
        // the enclosing object resume.
        h_.Tag('}');
    }
    // Nothing is brought in, so nothing can be refused.
    void Refused(std::string_view, const std::string&) override {}

private:
    // Returns the hasher so that the value can be chained on. An int field "hp" of 5 adds 8 bytes
    // of length, "hp", 'i' and 8 bytes of value, 19 bytes in all.
    Hasher& Field(std::string_view name, char kind) {
        h_.Text(name);
        h_.Tag(kind);
        return h_;
    }
    // No count is written, since the kind letter already fixes how many floats follow.
    void Floats(std::string_view n, char kind, std::initializer_list<float> values) {
        Field(n, kind);
        for (float f : values) h_.Float(f);
    }
    Hasher& h_;
    const Places& places_;
};

// Falls back to the C++ type name when the component has no registered name, so unregistered types
// still enter the hash by type.
std::string TypeName(const Component& c) {
    const std::string& registered = Types::NameOf(c);
    return registered.empty() ? ReadableTypeName(typeid(c).name()) : registered;
}

}  // namespace

namespace {
// Places are handed out from one counter shared by objects and components: a first object with two
// components takes 0, its components 1 and 2, and the next object 3.
void Walk(Engine& engine, std::vector<SceneObject*>& objects, Places& places) {
    for (Scene* s : {&engine.ActiveScene(), &engine.PersistentRoot()})
        for (int i = 0; i < s->RootCount(); ++i)
            s->Root(i)->ForEachInHierarchy([&](SceneObject& o) {
                // A dead object takes no place, but the traversal still goes on to its children.
                if (!o.IsAlive()) return;
                places.emplace(&o, static_cast<int64_t>(places.size()));
                for (int k = 0; k < o.ComponentCount(); ++k)
                    if (Component* c = o.ComponentAt(k)) places.emplace(c, static_cast<int64_t>(places.size()));
                objects.push_back(&o);
            });
}

// The visitor must have been built on the same Hasher as h; otherwise the component fields would
// end up in another hash.
void HashObject(SceneObject& o, Hasher& h, HashVisitor& visitor) {
    h.Tag('O');
    h.Text(o.name);
    h.Text(o.Tag());
    h.I64(o.Layer());
    // Packs both flags into one byte: 3 when active throughout, 1 when only an ancestor or the
    // lack of a live scene holds the object back.
    h.Tag(static_cast<char>((o.ActiveSelf() ? 1 : 0) | (o.ActiveInHierarchy() ? 2 : 0)));
    // The child count records the shape of the tree. Without it, B as a child of A and B as the
    // sibling after A would give the same sequence of objects.
    h.I64(o.ChildCount());
    const Transform& t = o.GetTransform();
    Vector3 p = t.LocalPosition(), s = t.LocalScale();
    Quaternion r = t.LocalRotation();
    for (float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) h.Float(f);
    h.I64(o.ComponentCount());
    for (int k = 0; k < o.ComponentCount(); ++k) {
        Component* c = o.ComponentAt(k);
        if (!c) continue;
        h.Tag('C');
        h.Text(TypeName(*c));
        h.Tag(c->Enabled() ? 1 : 0);
        c->VisitFields(visitor);
    }
}

// Builds the path from the object upwards, putting each parent in front: "Crate", then
// "Level/Crate". Siblings of the same name share a path, and only the order of the lines tells
// them apart.
std::string PathOf(const SceneObject& o) {
    std::string path = o.name;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}
}  // namespace

StateHashResult StateHash::Of(Engine& engine) {
    std::vector<SceneObject*> objects;
    Places places;
    Walk(engine, objects, places);
    Hasher h;
    HashVisitor visitor(h, places);
    for (SceneObject* o : objects) HashObject(*o, h, visitor);
    return {h.Value(), static_cast<int>(objects.size())};
}

std::vector<std::string> StateHash::ObjectLines(Engine& engine) {
    std::vector<SceneObject*> objects;
    Places places;
    Walk(engine, objects, places);
    std::vector<std::string> lines;
    for (SceneObject* o : objects) {
        // A new hasher per object keeps a difference in one line from spreading to all later ones.
        // An added object still shifts the places after it, so lines holding references to those
        // can change too.
        Hasher h;
        HashVisitor visitor(h, places);
        HashObject(*o, h, visitor);
        lines.push_back(PathOf(*o) + " " + Hex(h.Value()));
    }
    return lines;
}

std::string StateHash::Hex(uint64_t hash) {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, lowest four bits first: 0x1a puts 'a' at index 15 and '1' at 14, and
    // the other positions become '0'.
    for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<size_t>(i)] = digits[hash & 0xf];
    return out;
}
