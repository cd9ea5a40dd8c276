/*
 * Runs one node of the object tree: its activation, lookup by path, attached components and
 * messages. Whether a node is active in the hierarchy is cached, worked out from parent to child,
 * and read back by SendMessage. The scene pointer sits on roots, so OwningScene climbs the parent
 * links to reach it. Activation changes, and components added inside a scene, are passed to the
 * Engine when one exists.
 */
#include "SceneObject.h"

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Types.h"

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

SceneObject::~SceneObject() {
    // Children and components go with the object; by now the engine has run
    // their hooks (or they never ran, for template prototypes).
    components_.clear();
    // Children go after this object's own components, so a component's destructor still runs with
    // the child objects in place.
    children_.clear();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("Refused layer " + std::to_string(layer) + " for \"" + name + "\": layers are 0 to 31");
        return;
    }
    layer_ = layer;
}

// An out-of-range layer changes nothing but logs one warning for each object in the hierarchy.
void SceneObject::SetLayerRecursively(int layer) {
    ForEachInHierarchy([&](SceneObject& o) { o.SetLayer(layer); });
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // With an engine running, the cached hierarchy flag is not touched here but left to
    // OnActivationChanged; without one it is recomputed at once.
    if (Engine* e = Engine::TryGet()) {
        e->OnActivationChanged(*this);
    } else {
        RecomputeActive();
    }
}

// Reads the parent's cached flag, so the parent must be up to date first; the recursion keeps that
// order. An active child under an inactive parent gets false here but keeps activeSelf_, so it
// comes back when the parent does.
void SceneObject::RecomputeActive() {
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr;
    activeInHierarchy_ = activeSelf_ && parentActive && !destroying_;
    for (auto& c : children_) c->RecomputeActive();
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index].get();
}

// Takes one name off the path per call and matches it against direct children only. "Body/Head"
// looks for "Body" here, then asks it for "Head". Empty parts and "." stay on the same object, so
// "/Body" and "Body/" both find "Body".
SceneObject* SceneObject::FindChild(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<SceneObject*>(this);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (head == "." || head.empty()) return FindChild(rest);
    if (head == "..") return parent_ ? (rest.empty() ? parent_ : parent_->FindChild(rest)) : nullptr;
    for (auto& c : children_)
        if (c->name == head) {
            if (rest.empty()) return c.get();
            // Siblings may share a name: if the first "Arm" has no "Hand", the search for
            // "Arm/Hand" goes on to the next "Arm".
            if (SceneObject* found = c->FindChild(rest)) return found;
        }
    return nullptr;
}

Scene* SceneObject::OwningScene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    auto c = Types::CreateComponent(typeName);
    if (!c) {
        Log::Warning("Unknown component type \"" + std::string(typeName) + "\" for \"" + name + "\"");
        return nullptr;
    }
    return AddComponent(std::move(c));
}

Component* SceneObject::ComponentAt(int i) const {
    if (!SANDBOX_CHECK(i >= 0 && i < ComponentCount(), "component index " + std::to_string(i) + " is outside \"" +
                                                           name + "\"'s " + std::to_string(ComponentCount()) +
                                                           " components: loop to ComponentCount()"))
        return nullptr;
    return components_[i].get();
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
    if (!SANDBOX_CHECK(c, "AddComponent was given no component: pass the component to attach")) return nullptr;
    // The destruction under way counted this object's components when it
    // began; one added now would stay registered after its memory goes.
    if (!SANDBOX_CHECK(IsAlive() && !destroying_, "cannot add a component to \"" + name +
                                                      "\", which is being destroyed: add it to another object, or "
                                                      "before destroying this one"))
        return nullptr;
    Component* raw = c.get();
    // The owner is set before the engine hears of the component, so code run from OnComponentAdded
    // can already reach this object.
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (OwningScene())
        if (Engine* e = Engine::TryGet()) e->OnComponentAdded(*raw);
    return raw;
}

void SceneObject::RemoveComponentOutsideScene(Component* c) {
    if (OwningScene()) {
        Log::Warning("RemoveComponentOutsideScene on \"" + name + "\", which is in a scene; use Destroy");
        return;
    }
    for (auto it = components_.begin(); it != components_.end(); ++it)
        if (it->get() == c) {
            // Erasing deletes the component and invalidates the iterator, hence the immediate
            // return. A component that is not attached here is ignored.
            components_.erase(it);
            return;
        }
}

void SceneObject::SendMessage(std::string_view msg, const MessageArg& arg) {
    if (!activeInHierarchy_) return;
    // A receiver may add or remove components; walk a snapshot and skip the dead.
    std::vector<Ref<Component>> receivers;
    receivers.reserve(components_.size());
    for (auto& c : components_) receivers.emplace_back(c.get());
    for (auto& r : receivers)
        if (Component* c = r.Get()) c->ReceiveMessage(msg, arg);
}

// The chain is fixed before the first delivery, so a receiver that reparents objects does not
// change who is visited. An inactive start object is skipped, yet its active ancestors still get
// the message.
void SceneObject::SendMessageUpwards(std::string_view msg, const MessageArg& arg) {
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = this; o; o = o->parent_) chain.emplace_back(o);
    for (auto& o : chain)
        if (SceneObject* obj = o.Get()) obj->SendMessage(msg, arg);
}

// The active flag is tested at each object's turn, not when the list is taken.
void SceneObject::BroadcastMessage(std::string_view msg, const MessageArg& arg) {
    std::vector<Ref<SceneObject>> all;
    ForEachInHierarchy([&](SceneObject& o) { all.emplace_back(&o); });
    for (auto& o : all)
        if (SceneObject* obj = o.Get()) obj->SendMessage(msg, arg);
}
