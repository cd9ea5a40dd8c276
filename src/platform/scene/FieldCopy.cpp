/*
 * Takes a snapshot of the source's fields as a tree of tagged values, then replays it into the
 * destination. Collector writes the tree and Applier reads it back, both driven by the same kind
 * of visitor calls. Values are matched by position and kind, since both visitors ignore field
 * names, so the two visits must list their fields in the same order. Lists and records become
 * child vectors, each walked by a nested visitor with its own position.
 */
#include "FieldCopy.h"

#include <string>
#include <vector>

#include "platform/log/Log.h"

// Only reports and returns normally, so the visit goes on to the next field. The callers in the
// field templates keep the old value simply by not assigning the new one.
void FieldVisitor::Refused(std::string_view name, const std::string& why) {
    Log::Warning(std::string(name) + ": " + why + "; the field keeps its value");
}

namespace {
// `kind` tells which member holds the value: `i` serves Int, Int64, Enum and Mask, while `f`
// serves a single float as well as vectors, quaternions, colours and rectangles. `ref` and `asset`
// are plain pointers that keep nothing alive, so the snapshot is for immediate use.
struct FieldValue {
    enum Kind : uint8_t { Bool, Int, Int64, Enum, Float, String, V2, V3, V4, Quat, Col, Mask, RectK, RefK, AssetK, List, Record };
    Kind kind = Bool;
    bool b = false;
    int64_t i = 0;
    float f[4] = {0, 0, 0, 0};
    Object* ref = nullptr;
    Asset* asset = nullptr;
    std::string s;
    std::vector<FieldValue> children;
};

// Reads through the non-const references and never writes to them, so a Bound field sees no change
// and the source's setter doesn't run.
class Collector final : public FieldVisitor {
public:
    explicit Collector(std::vector<FieldValue>& out) : out_(out) {}
    void Visit(std::string_view, bool& v) override { Add(FieldValue::Bool).b = v; }
    void Visit(std::string_view, int& v) override { Add(FieldValue::Int).i = v; }
    void Visit(std::string_view, int64_t& v) override { Add(FieldValue::Int64).i = v; }
    void VisitEnum(std::string_view, EnumSlot& slot) override { Add(FieldValue::Enum).i = slot.Get(); }
    void Visit(std::string_view, float& v) override { Add(FieldValue::Float).f[0] = v; }
    void Visit(std::string_view, std::string& v) override { Add(FieldValue::String).s = v; }
    void Visit(std::string_view, Vector2& v) override { Set4(FieldValue::V2, v.x, v.y, 0, 0); }
    void Visit(std::string_view, Vector3& v) override { Set4(FieldValue::V3, v.x, v.y, v.z, 0); }
    void Visit(std::string_view, Vector4& v) override { Set4(FieldValue::V4, v.x, v.y, v.z, v.w); }
    void Visit(std::string_view, Quaternion& v) override { Set4(FieldValue::Quat, v.x, v.y, v.z, v.w); }
    void Visit(std::string_view, Color& v) override { Set4(FieldValue::Col, v.r, v.g, v.b, v.a); }
    void Visit(std::string_view, LayerMask& v) override { Add(FieldValue::Mask).i = v.value; }
    void Visit(std::string_view, Rect& v) override { Set4(FieldValue::RectK, v.x, v.y, v.width, v.height); }
    void VisitRef(std::string_view, RefSlot& slot) override { Add(FieldValue::RefK).ref = slot.Get(); }
    void VisitAsset(std::string_view, AssetSlot& slot) override { Add(FieldValue::AssetK).asset = slot.Get(); }
    void VisitList(std::string_view, ListSlot& list) override {
        // `v` stays valid through the loop because the nested collector appends to `items`, not to
        // `out_`.
        FieldValue& v = Add(FieldValue::List);
        std::vector<FieldValue> items;
        Collector inner(items);
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, inner);
        v.children = std::move(items);
    }
    void VisitRecord(std::string_view, RecordSlot& rec) override {
        std::vector<FieldValue> items;
        Collector inner(items);
        rec.VisitFields(inner);
        Add(FieldValue::Record).children = std::move(items);
    }

private:
    // The returned reference lasts only until the next Add on this collector, which may reallocate
    // the vector.
    FieldValue& Add(FieldValue::Kind k) {
        out_.emplace_back();
        out_.back().kind = k;
        return out_.back();
    }
    void Set4(FieldValue::Kind k, float a, float b, float c, float d) {
        FieldValue& v = Add(k);
        v.f[0] = a;
        v.f[1] = b;
        v.f[2] = c;
        v.f[3] = d;
    }
    std::vector<FieldValue>& out_;
};

class Applier final : public FieldVisitor {
public:
    Applier(const std::vector<FieldValue>& in, const RemapTable* remap) : in_(in), remap_(remap) {}
    void Visit(std::string_view, bool& v) override {
        if (auto* f = Next(FieldValue::Bool)) v = f->b;
    }
    void Visit(std::string_view, int& v) override {
        if (auto* f = Next(FieldValue::Int)) v = static_cast<int>(f->i);
    }
    void Visit(std::string_view, int64_t& v) override {
        if (auto* f = Next(FieldValue::Int64)) v = f->i;
    }
    void VisitEnum(std::string_view, EnumSlot& slot) override {
        if (auto* f = Next(FieldValue::Enum)) slot.Set(f->i);
    }
    void Visit(std::string_view, float& v) override {
        if (auto* f = Next(FieldValue::Float)) v = f->f[0];
    }
    void Visit(std::string_view, std::string& v) override {
        if (auto* f = Next(FieldValue::String)) v = f->s;
    }
    void Visit(std::string_view, Vector2& v) override {
        if (auto* f = Next(FieldValue::V2)) v = {f->f[0], f->f[1]};
    }
    void Visit(std::string_view, Vector3& v) override {
        if (auto* f = Next(FieldValue::V3)) v = {f->f[0], f->f[1], f->f[2]};
    }
    void Visit(std::string_view, Vector4& v) override {
        if (auto* f = Next(FieldValue::V4)) v = {f->f[0], f->f[1], f->f[2], f->f[3]};
    }
    void Visit(std::string_view, Quaternion& v) override {
        if (auto* f = Next(FieldValue::Quat)) v = {f->f[0], f->f[1], f->f[2], f->f[3]};
    }
    void Visit(std::string_view, Color& v) override {
        if (auto* f = Next(FieldValue::Col)) v = {f->f[0], f->f[1], f->f[2], f->f[3]};
    }
    void Visit(std::string_view, LayerMask& v) override {
        // The mask was widened to 64 bits in the snapshot; the cast takes back its low 32 bits.
        if (auto* f = Next(FieldValue::Mask)) v = LayerMask(static_cast<uint32_t>(f->i));
    }
    void Visit(std::string_view, Rect& v) override {
        if (auto* f = Next(FieldValue::RectK)) v = {f->f[0], f->f[1], f->f[2], f->f[3]};
    }
    void VisitRef(std::string_view, RefSlot& slot) override {
        auto* f = Next(FieldValue::RefK);
        if (!f) return;
        Object* target = f->ref;
        if (remap_ && target) {
            auto it = remap_->find(target);
            if (it != remap_->end()) target = it->second;
        }
        // A target of the wrong type, perhaps after redirection, clears the reference rather than
        // leaving the destination's old one.
        if (!slot.Set(target)) slot.Set(nullptr);
    }
    void VisitAsset(std::string_view, AssetSlot& slot) override {
        if (auto* f = Next(FieldValue::AssetK)) slot.Set(f->asset);
    }
    void VisitList(std::string_view, ListSlot& list) override {
        auto* f = Next(FieldValue::List);
        if (!f) return;
        // Resized first so that each index visited below exists: three saved items over a list of
        // five drop the last two, and an empty snapshot empties the list.
        list.Resize(f->children.size());
        Applier inner(f->children, remap_);
        for (size_t i = 0; i < f->children.size(); ++i) list.VisitElement(i, inner);
    }
    void VisitRecord(std::string_view, RecordSlot& rec) override {
        auto* f = Next(FieldValue::Record);
        if (!f) return;
        // The remap table is passed down so that references nested in records are redirected too.
        Applier inner(f->children, remap_);
        rec.VisitFields(inner);
    }

private:
    // Moves on even when the kind differs, which keeps later fields aligned. With Bool, Int, Float
    // saved and Bool, String, Float requested, the String call gets null and skips the Int, and
    // the Float still gets its value. Null, also returned past the end, leaves the field as it
    // was.
    const FieldValue* Next(FieldValue::Kind k) {
        if (pos_ >= in_.size()) return nullptr;
        const FieldValue* f = &in_[pos_++];
        return f->kind == k ? f : nullptr;
    }
    const std::vector<FieldValue>& in_;
    const RemapTable* remap_;
    size_t pos_ = 0;
};
}  // namespace

void CopyFields(const VisitFn& visitSource, const VisitFn& visitDest, const RemapTable* remap) {
    std::vector<FieldValue> values;
    values.reserve(16);
    Collector c(values);
    // The source is read completely before the destination is touched, so destination setters
    // can't alter values still to be collected.
    visitSource(c);
    Applier a(values, remap);
    visitDest(a);
}
