#pragma once
// A scene object: name, tag, layer, active flag, transform, components and
// children. A scene owns its root objects; an object owns its components and
// its children. Game code keeps Ref<SceneObject>, never owning pointers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

class Scene;

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "SceneObject");
    ~SceneObject() override;

    std::string name;

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Layer 0..31; values outside are refused with a warning.
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    // Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself, all its ancestors active, and part of a live scene
    // (template prototypes are never active in the hierarchy).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    SceneObject* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject* Child(int index) const;
    // A descendant by name or path ("HealthBar/Bar"); null when absent.
    SceneObject* FindChild(std::string_view path) const;
    Scene* OwningScene() const;
    bool IsDestroying() const { return destroying_; }

    // Components.
    template <class T, class... Args> T* AddComponent(Args&&... args);
    // Adding to an object that is being destroyed (from its own disable or
    // destroy hooks, say) fails a check, deletes the component unrun and
    // returns null; so does a null component or one already attached.
    // Adds a component created from its registered type name; null, with a
    // warning, when the name is unknown.
    Component* AddComponent(std::string_view typeName);
    Component* AddComponent(std::unique_ptr<Component> c);
    // Removes and deletes a component of an object outside any scene (a
    // template being authored); hooks never ran there. In a scene use Destroy.
    void RemoveComponentOutsideScene(Component* c);
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // The component at 0 <= i < ComponentCount(); outside that, a check fails and null is returned.
    Component* ComponentAt(int i) const;
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInParent() const;

    // Named messages: every component of this object whose class receives the
    // name runs it; Upwards also every ancestor's, Broadcast every descendant's.
    // A message nobody receives is no error. Inactive objects get none.
    void SendMessage(std::string_view name, const MessageArg& arg = {});
    void SendMessageUpwards(std::string_view name, const MessageArg& arg = {});
    void BroadcastMessage(std::string_view name, const MessageArg& arg = {});

    // Visits this object and every descendant, depth first, parents first.
    template <class F> void ForEachInHierarchy(F&& f);

private:
    friend class Transform;
    friend class Engine;
    friend class ObjectCloner;
    friend class Scene;
    friend class SceneLoader;
    friend struct SceneBuilder;

    void RecomputeActive();

    Transform transform_{*this};
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    // Set on roots that live in a scene (or the persistent root).
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- template definitions -------------------------------------------------

template <class T>
Object* RefSlotImpl<T>::FindOn(SceneObject& obj) const {
    if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>) {
        return &obj;
    } else {
        return obj.GetComponent<T>();
    }
}

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->contactHooks_ = T::template ContactHooksOf<T>();
    if (!AddComponent(std::unique_ptr<Component>(std::move(c)))) return nullptr;
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto collect = [&](auto& self, const SceneObject& o) -> void {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (auto& c : o.components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : o.children_) self(self, *ch);
    };
    collect(collect, *this);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent() const {
    std::vector<T*> out;
    for (const SceneObject* o = this; o; o = o->parent_)
        for (auto& c : o->components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class F>
void SceneObject::ForEachInHierarchy(F&& f) {
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInHierarchy(f);
}

template <class T> T* Component::GetComponent() const { return Owner().GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return Owner().GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return Owner().GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return Owner().GetComponentsInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const { return Owner().GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInParent() const { return Owner().GetComponentsInParent<T>(); }
