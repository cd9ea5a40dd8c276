#pragma once
// The field visitor: every component, data asset and stored record lists its
// authored fields once, in order, through VisitFields(FieldVisitor&). The same
// list serves JSON loading, template cloning, stored records and inspection.
//
//   void RedBarrel::VisitFields(FieldVisitor& v) {
//       HealthManager::VisitFields(v);
//       v("radius", radius); v("obj", obj);
//   }
#include <cstdint>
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

    template <class T>
    void operator()(std::string_view name, T& field);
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

template <class T>
void FieldVisitor::operator()(std::string_view name, T& field) {
    if constexpr (std::is_enum_v<T>) {
        int tmp = static_cast<int>(field);
        Visit(name, tmp);
        field = static_cast<T>(tmp);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        int tmp = static_cast<int>(field);
        Visit(name, tmp);
        field = static_cast<uint32_t>(tmp);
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
