/*
 * Deep-copies scene object hierarchies and puts the copies into the running engine. The
 * Instantiate overloads all end in Place, which has ObjectCloner build a detached copy, hands it
 * to the engine, poses it and then reports its activation. Cloning takes two passes: the first
 * creates objects and components and records which copy stands for which original, the second
 * copies fields with that record at hand, so that inner references can be redirected. The load
 * steps that OnLoaded runs on a template sit in one list shared by all templates.
 */
#include "Template.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ObjectCloner.h"
#include "platform/scene/Types.h"

Template::Template() : root_(std::make_unique<SceneObject>("Template")) {}
Template::Template(std::unique_ptr<SceneObject> root) : root_(std::move(root)) {}
Template::~Template() = default;

namespace {
// Built on first use, so a step can be added even during the static initialisation of another
// file.
std::vector<Template::LoadStep>& LoadSteps() {
    static std::vector<Template::LoadStep> steps;
    return steps;
}
}  // namespace

void Template::AddLoadStep(LoadStep step) { LoadSteps().push_back(std::move(step)); }

void Template::OnLoaded() {
    // The loop walks the shared list itself, so a step must not call AddLoadStep: growing the
    // vector would invalidate the iteration.
    for (auto& step : LoadSteps()) step(*this);
}

std::unique_ptr<SceneObject> ObjectCloner::CloneObject(const SceneObject& src) {
    auto dst = std::make_unique<SceneObject>(src.name);
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.SetLocalPosition(src.transform_.LocalPosition());
    dst->transform_.SetLocalRotation(src.transform_.LocalRotation());
    dst->transform_.SetLocalScale(src.transform_.LocalScale());
    // The raw pointer stays valid while the tree is assembled, since moving a unique_ptr does not
    // move the object it owns.
    map_[&src] = dst.get();
    for (auto& c : src.components_) {
        const std::string& type = Types::NameOf(*c);
        auto copy = type.empty() ? nullptr : Types::CreateComponent(type);
        if (!copy) {
            Log::WarningOnce("clone:" + std::string(typeid(*c).name()),
                             "A component on \"" + src.name + "\" has no registered type and was not copied");
            continue;
        }
        copy->owner_ = dst.get();
        copy->enabled_ = c->enabled_;
        map_[c.get()] = copy.get();
        components_.emplace_back(c.get(), copy.get());
        dst->components_.push_back(std::move(copy));
    }
    for (auto& child : src.children_) {
        auto cc = CloneObject(*child);
        cc->parent_ = dst.get();
        dst->children_.push_back(std::move(cc));
    }
    return dst;
}

std::unique_ptr<SceneObject> ObjectCloner::Clone(const SceneObject& original) {
    // Entries from an earlier call would redirect references into that earlier copy.
    map_.clear();
    components_.clear();
    auto root = CloneObject(original);
    // Fields wait until the whole tree exists: a component on the root may refer to one on a
    // child, whose counterpart enters map_ only during the recursion.
    for (auto& [src, dst] : components_) {
        CopyFields([src = src](FieldVisitor& v) { src->VisitFields(v); },
                   [dst = dst](FieldVisitor& v) { dst->VisitFields(v); }, &map_);
    }
    return root;
}

namespace {
SceneObject* Place(const SceneObject* original, Transform* parent, const Vector3* pos, const Quaternion* rot) {
    if (!original) {
        Log::Warning("Instantiate was given no template");
        return nullptr;
    }
    Engine& e = Engine::Get();
    auto copy = ObjectCloner().Clone(*original);
    SceneObject* raw = e.Adopt(std::move(copy), parent ? &parent->Owner() : nullptr, false);
    if (!raw) return nullptr;  // refused: the parent is being destroyed
    // The rotation is read only when a position is given. Activation is reported after the pose is
    // set, so whatever it triggers finds the copy in its final place.
    if (pos) raw->GetTransform().SetPositionAndRotation(*pos, *rot);
    e.OnActivationChanged(*raw);
    return raw;
}
}  // namespace

SceneObject* Instantiate(const Template* t) { return Place(t ? &t->Root() : nullptr, nullptr, nullptr, nullptr); }
SceneObject* Instantiate(const Template* t, Transform* parent) {
    return Place(t ? &t->Root() : nullptr, parent, nullptr, nullptr);
}
SceneObject* Instantiate(const Template* t, Vector3 p, Quaternion r, Transform* parent) {
    return Place(t ? &t->Root() : nullptr, parent, &p, &r);
}
SceneObject* Instantiate(const SceneObject* o) {
    if (!o) return Place(nullptr, nullptr, nullptr, nullptr);
    // A live object is copied at its world pose.
    Vector3 p = o->GetTransform().Position();
    Quaternion r = o->GetTransform().Rotation();
    // Without an owning scene the position is null, Place then ignores the rotation too, and the
    // copy keeps the stored local pose.
    return Place(o, nullptr, o->OwningScene() ? &p : nullptr, &r);
}
SceneObject* Instantiate(const SceneObject* o, Transform* parent) { return Place(o, parent, nullptr, nullptr); }
SceneObject* Instantiate(const SceneObject* o, Vector3 p, Quaternion r, Transform* parent) {
    return Place(o, parent, &p, &r);
}
