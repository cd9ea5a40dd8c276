#pragma once
// Data assets: designer-authored records loaded once per run and shared by
// reference (catalogue entries, AI states, materials, templates, ...).
#include <string>
#include <type_traits>

class FieldVisitor;

class Asset {
public:
    virtual ~Asset() = default;
    // The asset's id: its path under assets/ without extension ("ai/states/attack").
    // Assets made in code have ids of their own choosing.
    const std::string& Id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }
    // Authored fields; the default has none.
    virtual void VisitFields(FieldVisitor&) {}
    // Called once after the fields were loaded, to build derived state.
    virtual void OnLoaded() {}

private:
    std::string id_;
};

// A reference to a shared asset. Assets live for the whole run, so a plain
// pointer is safe; the asset store owns them.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(T* p) : ptr_(p) {}
    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const AssetRef& o) const { return ptr_ == o.ptr_; }
    bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }

private:
    T* ptr_ = nullptr;
};
