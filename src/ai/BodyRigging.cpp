/*
 * Turns a humanoid rig into a body ready for play. Rig does the work in a fixed order: bones
 * first, then the items that hang on them, then the ragdoll, and last the spawner's lists of
 * colliders and bodies. It is reached from the template load step or, for an object not yet built,
 * from OnCreate; the `built` flag keeps the second from repeating the first.
 */
#include "BodyRigging.h"

#include <algorithm>

#include "platform/anim/HumanoidRig.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/Template.h"
#include "spawner/ObjectForSpawn.h"

namespace EnemyAI {

void BoneAttachment::VisitFields(FieldVisitor& v) {
    v("bone", bone);
    v("position", position);
    v("rotation", rotation);
}

void BodyRigging::VisitFields(FieldVisitor& v) {
    v("ragdoll", ragdoll);
    v("mass", mass, AtLeast(0.1));
    v("built", built);
}

void BodyRigging::InstallLoadStep() {
    // The named guard adds the load step once, however often the types are registered.
    ProcessState::InstallOnce("ai.bodyRiggingLoadStep", [] {
        Template::AddLoadStep([](Template& t) {
            if (t.Root().GetComponent<BodyRigging>()) Rig(t.Root());
        });
    });
}

void BodyRigging::OnCreate() {
    if (!built) Rig(Owner());
}

// Returns with `built` still false when either component is missing, so a later call can try
// again.
void BodyRigging::Rig(SceneObject& root) {
    auto* rigging = root.GetComponent<BodyRigging>();
    HumanoidRig* rig = root.GetComponent<HumanoidRig>();
    if (!rigging || !rig) {
        Log::Warning(root.name + ": BodyRigging needs a HumanoidRig on the same object");
        return;
    }
    // Bones already known are kept, then existing ones are searched for, and only if both fail is
    // a skeleton built at the rig's height.
    if (!rig->HasBones() && !rig->FindBones()) rig->Build(rig->height);
    // Items hang on their bones; those already there (a nested template's) stay.
    for (BoneAttachment* a : root.GetComponentsInChildren<BoneAttachment>(true)) {
        // An unknown bone name and a bone this rig lacks both end as null; that one item is
        // skipped with a warning and the others are still hung.
        auto bone = HumanBoneFromName(a->bone);
        Transform* t = bone ? rig->GetBoneTransform(*bone) : nullptr;
        if (!t) {
            Log::Warning(root.name + ": no bone \"" + a->bone + "\" to hang " + a->Owner().name + " on");
            continue;
        }
        if (a->GetTransform().Parent() == t) continue;
        // The parent is set first because the position and rotation that follow are local to the
        // bone.
        a->GetTransform().SetParent(t, false);
        a->GetTransform().SetLocalPosition(a->position);
        a->GetTransform().SetLocalEulerAngles(a->rotation);
    }
    // BuildRagdoll adds components without looking for existing ones, so a second run would double
    // them. The flag is set even with `ragdoll` off, so switching that on later builds nothing.
    if (!rigging->built && rigging->ragdoll) BuildRagdoll(*rig, rigging->mass);
    rigging->built = true;
    // The spawner's preview switches off what is listed here.
    if (auto* spawn = root.GetComponent<ObjectForSpawn>()) {
        // Comes after the ragdoll, or the lists would lack its colliders and bodies.
        spawn->GetAllColliders();
        spawn->GetAllRigidbodies();
    }
}

void BodyRigging::BuildRagdoll(HumanoidRig& rig, float mass) {
    auto bone = [&](HumanBone b) { return rig.Bone(b); };
    // The bone's length: the distance to the child bone it points at.
    auto length = [&](HumanBone to) {
        // The offset is local to the child's own parent, so it equals the bone's length only when
        // the two are directly linked. Without the child bone, 0.3 stands in.
        SceneObject* t = bone(to);
        return t ? t->GetTransform().LocalPosition().Magnitude() : 0.3f;
    };
    auto body = [&](SceneObject* o, float share) {
        auto* b = o->AddComponent<PhysicsBody>();
        // `share` is a fraction of the whole mass: at 70, the hips' 0.16 gives 11.2.
        b->SetMass(mass * share);
        b->SetKinematic(true);
        return b;
    };
    // A limb: a capsule from the bone's origin down to its child, which it hangs towards.
    auto limb = [&](HumanBone b, HumanBone child, float radius, float share) -> PhysicsBody* {
        SceneObject* o = bone(b);
        if (!o) return nullptr;
        float len = length(child);
        // Without a child bone the limb points down its own Y axis, so its centre lands at (0,
        // -0.15, 0).
        Vector3 towards = bone(child) ? bone(child)->GetTransform().LocalPosition() : Vector3(0, -len, 0);
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        // A capsule cannot be shorter than its two round ends: radius 0.08 and length 0.1 give a
        // height of 0.16.
        c->SetHeight(std::max(len, 2 * radius));
        c->SetDirection(1);
        c->SetCenter(towards * 0.5f);
        return body(o, share);
    };
    auto cone = [](PhysicsBody* child, PhysicsBody* parent, float swing, float twist) {
        // A missing bone gives a null body, which drops just the joints that touch it. The joint
        // sits on the child and names the parent.
        if (!child || !parent) return;
        auto* j = child->Owner().AddComponent<ConeTwistJoint>();
        j->SetConnectedBody(parent);
        j->SetAxis({0, 1, 0});
        j->SetLimits(swing, swing, twist);
    };
    auto hinge = [](PhysicsBody* child, PhysicsBody* parent, float lo, float hi) {
        if (!child || !parent) return;
        auto* j = child->Owner().AddComponent<HingeJoint>();
        j->SetConnectedBody(parent);
        j->SetAxis({1, 0, 0});
        j->SetLimits(true, lo, hi);
    };

    PhysicsBody* hips = nullptr;
    if (SceneObject* o = bone(HumanBone::Hips)) {
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize({0.32f, 0.2f, 0.2f});
        hips = body(o, 0.16f);
    }
    PhysicsBody* chest = nullptr;
    if (SceneObject* o = bone(HumanBone::Chest)) {
        float up = length(HumanBone::Neck);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize({0.36f, up + 0.1f, 0.22f});
        c->SetCenter({0, up * 0.4f, 0});
        chest = body(o, 0.26f);
    }
    PhysicsBody* head = nullptr;
    if (SceneObject* o = bone(HumanBone::Head)) {
        auto* c = o->AddComponent<SphereCollider>();
        c->SetRadius(0.12f);
        c->SetCenter({0, 0.1f, 0});
        head = body(o, 0.08f);
    }
    PhysicsBody* lUpperArm = limb(HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, 0.06f, 0.035f);
    PhysicsBody* lLowerArm = limb(HumanBone::LeftLowerArm, HumanBone::LeftHand, 0.05f, 0.025f);
    PhysicsBody* rUpperArm = limb(HumanBone::RightUpperArm, HumanBone::RightLowerArm, 0.06f, 0.035f);
    PhysicsBody* rLowerArm = limb(HumanBone::RightLowerArm, HumanBone::RightHand, 0.05f, 0.025f);
    PhysicsBody* lUpperLeg = limb(HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, 0.08f, 0.1f);
    PhysicsBody* lLowerLeg = limb(HumanBone::LeftLowerLeg, HumanBone::LeftFoot, 0.06f, 0.055f);
    PhysicsBody* rUpperLeg = limb(HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, 0.08f, 0.1f);
    PhysicsBody* rLowerLeg = limb(HumanBone::RightLowerLeg, HumanBone::RightFoot, 0.06f, 0.055f);

    // Joints come last, since each needs both of its bodies to exist.
    cone(chest, hips, 30, 20);
    cone(head, chest, 40, 30);
    cone(lUpperArm, chest, 80, 45);
    cone(rUpperArm, chest, 80, 45);
    // Elbows and knees turn about the same local X axis but bend opposite ways, hence -130 to 0
    // here and 0 to 130 for the knees.
    hinge(lLowerArm, lUpperArm, -130, 0);
    hinge(rLowerArm, rUpperArm, -130, 0);
    cone(lUpperLeg, hips, 50, 20);
    cone(rUpperLeg, hips, 50, 20);
    hinge(lLowerLeg, lUpperLeg, 0, 130);
    hinge(rLowerLeg, rUpperLeg, 0, 130);
}

}  // namespace EnemyAI
