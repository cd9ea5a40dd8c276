/*
 * Stores each object's local pose and derives its world values from it on demand. Local setters
 * store a value and mark the subtree stale; world getters call UpdateWorld, which refreshes stale
 * ancestors first. World setters convert into the parent's space and go through the local setters,
 * so they share their refusal of non-finite values. The hierarchy itself lives in the scene
 * objects, so SetParent moves ownership from one container to another before it restores the world
 * pose and tells the engine.
 */
#include "Transform.h"

#include <algorithm>

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace {
bool Finite(Vector3 v) { return v.IsFinite(); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
}  // namespace

void Transform::InvalidateWorld() {
    // A child is only brought up to date after its parent, so the children of
    // a stale transform are stale already.
    if (worldDirty_) return;
    // Set before the descent and cleared only by a read, so moving an object several times between
    // reads walks its subtree once.
    worldDirty_ = true;
    for (auto& c : owner_.children_) c->transform_.InvalidateWorld();
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (SceneObject* p = owner_.parent_) {
        const Transform& pt = p->transform_;
        // The parent's cached values are read directly below, so they must be refreshed first; the
        // recursion stops at the first ancestor that is up to date. For an unrotated parent at x =
        // 10 with scale 2, a child at local x = 1 lands at 10 + 2 * 1 = 12.
        pt.UpdateWorld();
        world_ = pt.world_ * local;
        // Normalised again so that rounding errors do not build up along a deep chain of parents.
        worldRotation_ = (pt.worldRotation_ * localRotation_).Normalized();
        worldScale_ = Vector3::Scale(pt.worldScale_, localScale_);
        worldPosition_ = world_.GetPosition();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    // The old position stays. A NaN stored here would spread through the matrix product to the
    // descendants.
    if (!Finite(p)) {
        Log::WarningOnce("nanpos:" + owner_.name, "Refused a non-finite position for \"" + owner_.name + "\"");
        return;
    }
    localPosition_ = p;
    InvalidateWorld();
}

void Transform::SetLocalRotation(Quaternion r) {
    if (!Finite(r)) {
        Log::WarningOnce("nanrot:" + owner_.name, "Refused a non-finite rotation for \"" + owner_.name + "\"");
        return;
    }
    // Stored at unit length, so repeated multiplication, as in Rotate, does not let the length
    // drift.
    localRotation_ = r.Normalized();
    InvalidateWorld();
}

void Transform::SetLocalScale(Vector3 s) {
    if (!Finite(s)) {
        Log::WarningOnce("nanscale:" + owner_.name, "Refused a non-finite scale for \"" + owner_.name + "\"");
        return;
    }
    localScale_ = s;
    InvalidateWorld();
}

// The halves are checked separately: a refused position does not stop a valid rotation from being
// applied.
void Transform::SetLocalPose(Vector3 p, Quaternion r) {
    SetLocalPosition(p);
    SetLocalRotation(r);
}

Vector3 Transform::Position() const {
    UpdateWorld();
    return worldPosition_;
}

Quaternion Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vector3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

const Matrix4x4& Transform::LocalToWorld() const {
    UpdateWorld();
    return world_;
}

// The recursion brings the point into the parent's space first, then undoes the local steps in
// reverse: position, rotation, scale. It uses no cached world value. With an unrotated parentless
// transform at x = 10 and scale 2, world x = 12 gives (12 - 10) / 2 = 1.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    if (SceneObject* parent = owner_.parent_) p = parent->transform_.InverseTransformPoint(p);
    // Undo this transform's own local TRS.
    Vector3 d = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    // An axis with zero scale has no inverse and yields 0. A division by zero would make
    // SetPosition hand a non-finite value to SetLocalPosition, which refuses the whole position.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

void Transform::SetPosition(Vector3 p) {
    if (SceneObject* parent = owner_.parent_) {
        SetLocalPosition(parent->transform_.InverseTransformPoint(p));
    } else {
        SetLocalPosition(p);
    }
}

void Transform::SetRotation(Quaternion r) {
    if (SceneObject* parent = owner_.parent_) {
        // World rotation is parent * local, so the local one is the parent's inverse * world.
        SetLocalRotation(Quaternion::Inverse(parent->transform_.Rotation()) * r);
    } else {
        SetLocalRotation(r);
    }
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    // Both conversions read only the parent, so neither call affects the result of the other.
    SetPosition(p);
    SetRotation(r);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - Position();
    // Closer than about 1e-6 units there is no usable direction, and the rotation is left as it
    // is.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    SetPosition(Position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 euler, bool relativeToSelf) {
    Quaternion q = Quaternion::Euler(euler);
    if (relativeToSelf) {
        // Multiplying on the right turns about the object's own axes; the world case below
        // multiplies on the left.
        SetLocalRotation(localRotation_ * q);
    } else {
        Quaternion w = Rotation();
        SetRotation(q * w);
    }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // The offset from the point and the orientation get the same turn, so the object keeps the
    // same side towards the point.
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

Transform* Transform::Parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* newParent = parent ? &parent->owner_ : nullptr;
    if (newParent == owner_.parent_) return;
    // A cycle would leave the objects owning each other, and the loops that climb parent_ would
    // never end.
    if (newParent && (newParent == &owner_ || parent->IsChildOf(this))) {
        Log::Warning("Cannot make \"" + owner_.name + "\" a child of its own descendant");
        return;
    }
    // A destruction counts the hierarchy when it begins: nothing may move in
    // or out of it until it is over.
    if (!SANDBOX_CHECK(!owner_.IsDestroying() && owner_.IsAlive(),
                       "cannot reparent \"" + owner_.name + "\": it is being destroyed; leave it where it is"))
        return;
    if (newParent && !SANDBOX_CHECK(!newParent->IsDestroying() && newParent->IsAlive(),
                                    "cannot move \"" + owner_.name + "\" under \"" + newParent->name +
                                        "\", which is being destroyed: choose a live parent or none"))
        return;
    // Read before the links change: afterwards these getters would compute against the new parent.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();

    // Take ownership out of the current container.
    std::unique_ptr<SceneObject> self;
    Scene* fromScene = nullptr;
    if (SceneObject* old = owner_.parent_) {
        auto& v = old->children_;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &owner_; });
        // The object contains this very transform, so `self` must hold it between containers;
        // letting it go would delete `this` in the middle of the call.
        self = std::move(*it);
        v.erase(it);
        // The last scene found on the way up wins, that is, the one held by the topmost ancestor
        // that has any.
        for (SceneObject* o = old; o; o = o->parent_) fromScene = o->scene_ ? o->scene_ : fromScene;
    } else if (owner_.scene_) {
        fromScene = owner_.scene_;
        self = fromScene->ReleaseRoot(&owner_);
    } else {
        Log::Warning("Cannot reparent \"" + owner_.name + "\": it is not part of a scene");
        return;
    }
    owner_.parent_ = nullptr;
    owner_.scene_ = nullptr;

    if (newParent) {
        owner_.parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        // Becomes a root of the scene it belonged to.
        Scene* target = fromScene;
        if (!target && Engine::TryGet()) target = &Engine::Get().ActiveScene();
        target->AdoptRoot(std::move(self));
    }
    // Force the walk: the subtree's cached world values belong to the old parent.
    worldDirty_ = false;
    InvalidateWorld();
    if (worldPositionStays) {
        Vector3 ps = newParent ? newParent->transform_.LossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        // Written without the setter because the transform is still marked stale: LossyScale
        // refreshed only the new parent and its ancestors. A world scale of 6 under a parent scale
        // of 3 becomes 2; on an axis where the parent's scale is 0 the world value itself is kept.
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        SetPosition(wp);
        SetRotation(wr);
    }
    // Reported last, when parent, scene and pose are settled.
    if (Engine* e = Engine::TryGet()) e->OnActivationChanged(owner_);
}

int Transform::ChildCount() const { return static_cast<int>(owner_.children_.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return &owner_.children_[index]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* o = owner_.FindChild(path);
    return o ? &o->transform_ : nullptr;
}

Transform* Transform::Root() const {
    const SceneObject* o = &owner_;
    while (o->parent_) o = o->parent_;
    return const_cast<Transform*>(&o->transform_);
}

int Transform::SiblingIndex() const {
    if (SceneObject* p = owner_.parent_) {
        auto& v = p->children_;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].get() == &owner_) return static_cast<int>(i);
        return 0;
    }
    if (owner_.scene_) return owner_.scene_->IndexOf(&owner_);
    return 0;
}

// Works on the parent's children or on the scene's roots, whichever list holds the object; one
// that is in neither is left alone.
void Transform::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<SceneObject>>* v = nullptr;
    if (SceneObject* p = owner_.parent_) v = &p->children_;
    else if (owner_.scene_) v = &owner_.scene_->roots_;
    if (!v || v->empty()) return;
    int cur = SiblingIndex();
    // Clamping is what lets SetAsLastSibling pass a huge index.
    index = std::clamp(index, 0, static_cast<int>(v->size()) - 1);
    if (cur == index) return;
    auto self = std::move((*v)[cur]);
    v->erase(v->begin() + cur);
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, and the insertion gives B C A D.
    v->insert(v->begin() + index, std::move(self));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A transform counts as its own ancestor here, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const SceneObject* o = &owner_; o; o = o->parent_)
        if (&o->transform_ == ancestor) return true;
    return false;
}
