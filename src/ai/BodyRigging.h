#pragma once
// Readies an NPC's humanoid body once, when its template loads: the rig's
// bones, a ragdoll of bodies, colliders and joints on them (kinematic while
// the NPC lives, so the animation moves it and bullets find its limbs), and
// every object of the template that carries a BoneAttachment hung on its
// bone (the gun in the right hand, the team vest on the chest). Copies of
// the template start with all of it, so the body's other components find
// the muzzle and the limbs in their creation hooks. An NPC put together in
// code is readied in the creation hook instead (the rig must come first).
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class HumanoidRig;

namespace EnemyAI {

// An object that rides on a bone of the humanoid it belongs to.
class BoneAttachment : public Component {
public:
    std::string bone;
    Vector3 position;
    Vector3 rotation;  // local Euler angles, degrees
    void VisitFields(FieldVisitor& v) override;
};

class BodyRigging : public Component {
public:
    bool ragdoll = true;
    // Mass of the whole ragdoll, shared out over its parts.
    float mass = 70;
    // Set once the body is built; copies of a built template keep it.
    bool built = false;

    // Builds what is missing on this root: bones, attachments, ragdoll.
    static void Rig(SceneObject& root);
    // Readies every template with a BodyRigging on its root as it loads.
    static void InstallLoadStep();

    void OnCreate() override;
    void VisitFields(FieldVisitor& v) override;

private:
    static void BuildRagdoll(HumanoidRig& rig, float mass);
};

}  // namespace EnemyAI
