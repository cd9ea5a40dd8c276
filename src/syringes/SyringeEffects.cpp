/*
 * Applies each syringe's effect by changing the target's own components directly. A caller gets
 * the effect with Of and picks an overload by whether the target has health; the effects then
 * narrow by the concrete health type, which is how they tell player from NPC.
 */
#include "SyringeBase.h"
#include "SyringeHeal.h"
#include "SyringeJump.h"
#include "SyringeScaler.h"
#include "SyringeSpeed.h"

#include "ai/EnemyHealth.h"
#include "ai/StateController.h"
#include "health/HealthManager.h"
#include "health/PlayerHealth.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Template.h"
#include "player/MoveBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "spawner/ObjectData.h"

void SyringeBase::UseTo(HealthManager*) {}
void SyringeBase::UseTo(Collider*) {}

SyringeBase* SyringeBase::Of(const ObjectData* data) {
    const Template* t = data ? data->Prefab.Get() : nullptr;
    // This is the template's own component, not an instance, so writing to its fields would alter
    // the effect for later uses too.
    return t ? t->Root().GetComponent<SyringeBase>() : nullptr;
}

void SyringeHeal::VisitFields(FieldVisitor& v) { v("HealPoints", HealPoints); }

void SyringeHeal::UseTo(HealthManager* hm) {
    if (hm) hm->Heal(HealPoints);
}

void SyringeJump::VisitFields(FieldVisitor& v) { v("mult", mult); }

void SyringeJump::UseTo(HealthManager* hm) {
    // The cast also yields null for a null hm, so this one test covers both cases.
    if (!dynamic_cast<PlayerHealth*>(hm)) return;
    if (MoveBehaviour* move = hm->GetComponent<MoveBehaviour>()) move->jumpHeight *= mult;
}

void SyringeSpeed::VisitFields(FieldVisitor& v) { v("multFactor", multFactor); }

void SyringeSpeed::UseTo(HealthManager* hm) {
    if (dynamic_cast<PlayerHealth*>(hm)) {
        // Multiplying the current value makes doses compound: from 1, two doses of 1.5 give 2.25.
        // A factor left at its default of 0 would bring it to 0.
        if (MoveBehaviour* move = hm->GetComponent<MoveBehaviour>()) move->speedMultiplier *= multFactor;
    } else if (dynamic_cast<EnemyAI::EnemyHealth*>(hm)) {
        if (auto* brain = hm->GetComponent<EnemyAI::StateController>()) brain->SpeedMultiplierApply(multFactor);
    }
}

void SyringeScaler::VisitFields(FieldVisitor& v) { v("multScale", multScale); }

void SyringeScaler::UseTo(HealthManager* hm) {
    if (!hm) return;
    Transform& t = hm->GetTransform();
    t.SetLocalScale(t.LocalScale() * multScale);
    if (!dynamic_cast<PlayerHealth*>(hm)) return;
    ThirdPersonOrbitCam* cam = ThirdPersonOrbitCam::instance;
    if (!cam) return;
    cam->camOffset = cam->camOffset * multScale;
    cam->pivotOffset = cam->pivotOffset * multScale;
    cam->targetOffsetMultiplier *= multScale;
    // Comes last because the targets are taken from the offsets changed just above.
    cam->ResetTargetOffsets();
}

void SyringeScaler::UseTo(Collider* collider) {
    if (!collider) return;
    SceneObject& o = collider->Owner();
    // The tag is read on the collider's own object, so a parent tagged Ground does not protect an
    // untagged child.
    if (o.CompareTag("Ground")) return;
    Transform& t = o.GetTransform();
    t.SetLocalScale(t.LocalScale() * multScale);
}
