#pragma once
// The field visitor: every component, data asset and stored record lists its
// authored fields once, in order, through VisitFields(FieldVisitor&). The same
// list serves JSON loading, template cloning, stored records and inspection.
//
//   void RedBarrel::VisitFields(FieldVisitor& v) {
//       HealthManager::VisitFields(v);
//       v("radius", radius, AtLeast(0)); v("obj", obj);
//       v("mode", mode, kModeNames);                 // an enum read and written by name
//       v.Bound("shader", [this] { return shader_; },  // set through the owner's setter
//               [this](const std::string& s, std::string& why) { return SetShader(s, &why); });
//   }
//
// Numbers are checked after narrowing to the field's type: a whole-number
// field takes only whole numbers its type can hold, a float only finite
// values a float can hold, and both only values inside their declared range.
// A visitor that brings values in from outside (content, stored records)
// refuses anything else through Refused(): the field keeps the value it had.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Object.h"

class SceneObject;
class Component;
class FieldVisitor;

// The allowed values of a number field, inclusive at both ends. A declared
// range narrows the range of the field's type; it never widens it.
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool Contains(double v) const { return v >= min && v <= max; }
};
constexpr FieldRange AtLeast(double min) { return {min, std::numeric_limits<double>::infinity()}; }
constexpr FieldRange AtMost(double max) { return {-std::numeric_limits<double>::infinity(), max}; }
constexpr FieldRange Between(double min, double max) { return {min, max}; }

// One value of a named enum and the name it is stored under.
template <class E>
struct EnumName {
    const char* name;
    E value;
};

// Type-erased access to an enum field with named values.
class EnumSlot {
public:
    virtual ~EnumSlot() = default;
    virtual int64_t Get() const = 0;
    virtual void Set(int64_t value) = 0;
    virtual size_t Count() const = 0;
    virtual const char* NameAt(size_t i) const = 0;
    virtual int64_t ValueAt(size_t i) const = 0;
    // The index of the choice with this value or name; -1 for none.
    long IndexOf(int64_t value) const {
        for (size_t i = 0; i < Count(); ++i)
            if (ValueAt(i) == value) return static_cast<long>(i);
        return -1;
    }
    long IndexOf(std::string_view name) const {
        for (size_t i = 0; i < Count(); ++i)
            if (name == NameAt(i)) return static_cast<long>(i);
        return -1;
    }
};

// Type-erased access to a Ref<T> field.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    virtual Object* Get() const = 0;
    // Sets the target; false (and nothing changes) when the object is not a T.
    virtual bool Set(Object* target) = 0;
    // The T on a scene object: the object itself, or its first component of type T.
    virtual Object* FindOn(SceneObject& obj) const = 0;
    virtual const char* TargetKind() const = 0;
};

// Type-erased access to an AssetRef<T> field.
class AssetSlot {
public:
    virtual ~AssetSlot() = default;
    virtual Asset* Get() const = 0;
    virtual bool Set(Asset* a) = 0;
    virtual const std::type_info& AssetType() const = 0;
};

// Type-erased access to a std::vector<T> field.
class ListSlot {
public:
    virtual ~ListSlot() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    // Visits element i as a field named by its index.
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
    // Removes element i (a reader leaves out an element it could not read whole).
    virtual void Erase(size_t i) = 0;
};

// Type-erased access to a nested record (a struct with VisitFields).
class RecordSlot {
public:
    virtual ~RecordSlot() = default;
    virtual void VisitFields(FieldVisitor& v) = 0;
};

template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // Every overload defaults to doing nothing, so a visitor handles only what it needs.
    virtual void Visit(std::string_view, bool&) {}
    virtual void Visit(std::string_view, int&) {}
    // Every other whole-number type (uint32_t, int64_t, uint8_t, ...) arrives
    // here, with Range() already narrowed to what the type can hold.
    virtual void Visit(std::string_view, int64_t&) {}
    virtual void Visit(std::string_view, float&) {}
    virtual void Visit(std::string_view, std::string&) {}
    virtual void Visit(std::string_view, Vector2&) {}
    virtual void Visit(std::string_view, Vector3&) {}
    virtual void Visit(std::string_view, Vector4&) {}
    virtual void Visit(std::string_view, Quaternion&) {}
    virtual void Visit(std::string_view, Color&) {}
    virtual void Visit(std::string_view, LayerMask&) {}
    virtual void Visit(std::string_view, Rect&) {}
    virtual void VisitRef(std::string_view, RefSlot&) {}
    virtual void VisitAsset(std::string_view, AssetSlot&) {}
    virtual void VisitList(std::string_view, ListSlot&) {}
    virtual void VisitRecord(std::string_view, RecordSlot&) {}
    // A named enum. The default handles it as a whole number and keeps only
    // values that are one of its choices.
    virtual void VisitEnum(std::string_view name, EnumSlot& slot) {
        int64_t v = slot.Get();
        FieldRange saved = range_;
        range_ = {};
        Visit(name, v);
        range_ = saved;
        if (v == slot.Get()) return;
        if (slot.IndexOf(v) >= 0) slot.Set(v);
        else Refused(name, std::to_string(v) + " is not one of the choices");
    }
    // A value this visitor brought in was refused (out of range, refused by
    // a setter): the field kept its value. The default logs a warning.
    virtual void Refused(std::string_view name, const std::string& why);

    // The range of the number field being visited: its declared range
    // narrowed to what its type holds. Valid inside Visit(int&), Visit(int64_t&)
    // and Visit(float&); the whole range of the type elsewhere.
    const FieldRange& Range() const { return range_; }

    template <class T>
    void operator()(std::string_view name, T& field);
    // A number field with a declared range.
    template <class T>
        requires std::is_arithmetic_v<T>
    void operator()(std::string_view name, T& field, FieldRange range);
    // An enum field read and written by the names of its values.
    template <class E>
        requires std::is_enum_v<E>
    void operator()(std::string_view name, E& field, std::span<const EnumName<E>> names);
    template <class E, size_t N>
        requires std::is_enum_v<E>
    void operator()(std::string_view name, E& field, const EnumName<E> (&names)[N]) {
        (*this)(name, field, std::span<const EnumName<E>>(names, N));
    }
    template <class E>
        requires std::is_enum_v<E>
    void operator()(std::string_view name, E& field, std::initializer_list<EnumName<E>> names) {
        (*this)(name, field, std::span<const EnumName<E>>(names.begin(), names.size()));
    }

    // A field set through its owner's setter, so loading, copying and the
    // inspector pass the same checks as code. `get()` returns the value;
    // `set(const T&, std::string& why)` returns false (with a reason) to
    // refuse it, and the refusal goes to Refused(). The setter runs only when
    // the visit changed the value. `range` applies to number fields.
    template <class Get, class Set>
    void Bound(std::string_view name, Get&& get, Set&& set, FieldRange range = {});

private:
    template <class T>
    void VisitNumber(std::string_view name, T& field, FieldRange declared);
    FieldRange range_;
};

template <class T>
class RefSlotImpl final : public RefSlot {
public:
    explicit RefSlotImpl(Ref<T>& r) : ref_(r) {}
    Object* Get() const override { return ref_.Get(); }
    bool Set(Object* target) override {
        if (!target) {
            ref_.Reset();
            return true;
        }
        T* t = dynamic_cast<T*>(target);
        if (!t) return false;
        ref_.Reset(t);
        return true;
    }
    Object* FindOn(SceneObject& obj) const override;  // defined in SceneObject.h
    const char* TargetKind() const override { return typeid(T).name(); }

private:
    Ref<T>& ref_;
};

template <class T>
class AssetSlotImpl final : public AssetSlot {
public:
    explicit AssetSlotImpl(AssetRef<T>& r) : ref_(r) {}
    Asset* Get() const override { return ref_.Get(); }
    bool Set(Asset* a) override {
        if (!a) {
            ref_ = nullptr;
            return true;
        }
        T* t = dynamic_cast<T*>(a);
        if (!t) return false;
        ref_ = t;
        return true;
    }
    const std::type_info& AssetType() const override { return typeid(T); }

private:
    AssetRef<T>& ref_;
};

template <class T>
class ListSlotImpl final : public ListSlot {
public:
    explicit ListSlotImpl(std::vector<T>& v) : v_(v) {}
    size_t Size() const override { return v_.size(); }
    void Resize(size_t n) override { v_.resize(n); }
    void Erase(size_t i) override { v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(i)); }
    void VisitElement(size_t i, FieldVisitor& visitor) override {
        if constexpr (std::is_same_v<T, bool>) {
            // std::vector<bool> has no addressable elements.
            bool b = v_[i];
            visitor(std::to_string(i), b);
            v_[i] = b;
        } else {
            visitor(std::to_string(i), v_[i]);
        }
    }

private:
    std::vector<T>& v_;
};

template <class T>
class RecordSlotImpl final : public RecordSlot {
public:
    explicit RecordSlotImpl(T& r) : r_(r) {}
    void VisitFields(FieldVisitor& v) override { r_.VisitFields(v); }

private:
    T& r_;
};

template <class E>
class EnumSlotImpl final : public EnumSlot {
public:
    EnumSlotImpl(E& field, std::span<const EnumName<E>> names) : field_(field), names_(names) {}
    int64_t Get() const override { return static_cast<int64_t>(field_); }
    void Set(int64_t value) override { field_ = static_cast<E>(value); }
    size_t Count() const override { return names_.size(); }
    const char* NameAt(size_t i) const override { return names_[i].name; }
    int64_t ValueAt(size_t i) const override { return static_cast<int64_t>(names_[i].value); }

private:
    E& field_;
    std::span<const EnumName<E>> names_;
};

template <class T>
void FieldVisitor::VisitNumber(std::string_view name, T& field, FieldRange declared) {
    // The declared range, narrowed to what T holds.
    FieldRange r = declared;
    if constexpr (std::is_floating_point_v<T>) {
        r.min = std::max(r.min, -static_cast<double>(std::numeric_limits<T>::max()));
        r.max = std::min(r.max, static_cast<double>(std::numeric_limits<T>::max()));
    } else {
        r.min = std::max(r.min, static_cast<double>(std::numeric_limits<T>::lowest()));
        // uint64_t beyond int64_t travels as int64_t, so it is capped there.
        r.max = std::min(r.max, std::min(static_cast<double>(std::numeric_limits<T>::max()),
                                         static_cast<double>(std::numeric_limits<int64_t>::max())));
    }
    FieldRange saved = range_;
    range_ = r;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, int64_t>) {
        Visit(name, field);
    } else if constexpr (std::is_floating_point_v<T>) {
        float tmp = static_cast<float>(field);
        Visit(name, tmp);
        field = static_cast<T>(tmp);
    } else {
        int64_t tmp = static_cast<int64_t>(field);
        Visit(name, tmp);
        // Readers check the range; a visitor that does not is not trusted to.
        if (static_cast<double>(tmp) >= r.min && static_cast<double>(tmp) <= r.max) field = static_cast<T>(tmp);
        else if (tmp != static_cast<int64_t>(field)) Refused(name, std::to_string(tmp) + " does not fit this field");
    }
    range_ = saved;
}

template <class T>
void FieldVisitor::operator()(std::string_view name, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        Visit(name, field);
    } else if constexpr (std::is_enum_v<T>) {
        int tmp = static_cast<int>(field);
        Visit(name, tmp);
        field = static_cast<T>(tmp);
    } else if constexpr (std::is_arithmetic_v<T>) {
        VisitNumber(name, field, FieldRange{});
    } else if constexpr (IsRef<T>::value) {
        using Target = std::remove_cvref_t<decltype(*field.Get())>;
        RefSlotImpl<Target> slot(field);
        VisitRef(name, slot);
    } else if constexpr (IsAssetRef<T>::value) {
        using Target = std::remove_cvref_t<decltype(*field.Get())>;
        AssetSlotImpl<Target> slot(field);
        VisitAsset(name, slot);
    } else if constexpr (IsVector<T>::value) {
        ListSlotImpl<typename T::value_type> slot(field);
        VisitList(name, slot);
    } else if constexpr (HasVisitFields<T>) {
        RecordSlotImpl<T> slot(field);
        VisitRecord(name, slot);
    } else {
        Visit(name, field);
    }
}

template <class T>
    requires std::is_arithmetic_v<T>
void FieldVisitor::operator()(std::string_view name, T& field, FieldRange range) {
    VisitNumber(name, field, range);
}

template <class E>
    requires std::is_enum_v<E>
void FieldVisitor::operator()(std::string_view name, E& field, std::span<const EnumName<E>> names) {
    EnumSlotImpl<E> slot(field, names);
    VisitEnum(name, slot);
}

template <class Get, class Set>
void FieldVisitor::Bound(std::string_view name, Get&& get, Set&& set, FieldRange range) {
    using T = std::decay_t<std::invoke_result_t<Get&>>;
    T value = get();
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) (*this)(name, value, range);
    else (*this)(name, value);
    if (value == get()) return;
    std::string why;
    if (!set(static_cast<const T&>(value), why)) Refused(name, why.empty() ? "refused by the field's setter" : why);
}
