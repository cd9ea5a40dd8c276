/*
 * Takes hits off an NPC's health, shows the result on its floating bar, rouses its brain and turns
 * it into a ragdoll once nothing is left. OnCreate records the full health and the bar's full
 * width, which UpdateHealthBar scales by. TakeDamage still runs on a dead body, but then only for
 * the blood, the health count and the push on the limb; the dead flag holds back the rest and
 * keeps Kill from running twice.
 */
#include "EnemyHealth.h"

#include "ai/EnemyAnimation.h"
#include "ai/GroupRelations.h"
#include "ai/HealthBillboardManager.h"
#include "ai/Retaliation.h"
#include "ai/StateController.h"
#include "ai/decisions/AlertManagement.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/CharacterBody.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

namespace EnemyAI {

namespace {
// What the body is made of stays through death: physics, drawing, the rig,
// sound. Everything else on the NPC's object is behaviour and goes.
bool IsBodyPart(Component& c) {
    return dynamic_cast<PhysicsBody*>(&c) || dynamic_cast<Collider*>(&c) || dynamic_cast<Joint*>(&c) ||
           dynamic_cast<Renderer*>(&c) || dynamic_cast<HumanoidRig*>(&c) || dynamic_cast<CharacterBody*>(&c) ||
           dynamic_cast<AnimationController*>(&c) || dynamic_cast<NavAgent*>(&c) || dynamic_cast<AudioSource*>(&c);
}
}  // namespace

void EnemyHealth::VisitFields(FieldVisitor& v) {
    HealthManager::VisitFields(v);
    v("health", health);
    v("healthHUD", healthHUD);
    v("bloodSample", bloodSample);
    v("headshot", headshot);
}

void EnemyHealth::OnCreate() {
    if (healthHUD) hud = Instantiate(healthHUD.Get(), &GetTransform());
    // The health set on the NPC at creation is its maximum; Heal never goes above it.
    totalHealth = health;
    if (SceneObject* h = hud.Get()) {
        healthBar = h->FindChild("Bar");
        healthUI = h->GetComponent<HealthBillboardManager>();
    }
    if (SceneObject* b = healthBar.Get()) originalBarScale = b->GetTransform().LocalScale().x;
    anim = GetComponent<AnimationController>();
    controller = GetComponent<StateController>();
    // The gun is the muzzle's parent; it is remembered so that Kill can remove it with the NPC.
    if (!weapon)
        if (SceneObject* muzzle = FindGunMuzzle(anim.Get()))
            if (SceneObject* gun = muzzle->Parent()) weapon = gun;
}

void EnemyHealth::TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart, SceneObject* origin) {
    AnimationController* a = anim.Get();
    if (bodyPart && !dead && headshot && a) {
        Transform* head = a->GetBoneTransform(HumanBone::Head);
        // Only a collider on the head bone's own object counts, not one on a child of it. A hit of
        // 5 becomes 50.
        if (head && &bodyPart->Owner() == &head->Owner()) {
            damage *= 10;
            if (SceneObject* gc = Engine::Get().FindWithTag("GameController")) gc->SendMessage("HeadShotCallback");
        }
    }
    if (bloodSample) {
        Quaternion facing = direction.SqrMagnitude() > 0 ? Quaternion::LookRotation(-direction) : Quaternion::identity();
        Instantiate(bloodSample.Get(), location, facing, &GetTransform());
    }
    health -= damage;
    if (!dead) {
        // A flinch only starts from rest; a hit during one does not restart it.
        if (a && a->LayerCount() > 3 && !a->IsInTransition(3) && a->GetCurrentState(3).IsName("No hit"))
            a->SetTrigger("Hit");
        if (HealthBillboardManager* ui = healthUI.Get()) ui->SetVisible();
        UpdateHealthBar();
        if (StateController* c = controller.Get()) {
            c->variables.feelAlert = true;
            // Hurt by the player: it becomes the enemy before the NPC looks for where the hit came from.
            RetaliateAgainst(*c, origin);
            if (SceneObject* enemy = c->aimTarget.Get()) c->personalTarget = enemy->GetTransform().Position();
            // A neutral that attacks becomes an enemy of this NPC; allies nearby hear of the attack.
            if (!GroupRelations::AllHostile()) {
                if (origin && GroupRelations::NoteAttack(Owner(), origin)) c->aimTarget = origin;
                // A hit without an origin sends the allies to the place that was struck.
                AlertManagement::AlertAllies(*c, origin ? origin->GetTransform().Position() : location);
            }
        }
    }
    // Comes after the alert, so a deadly hit still warns the allies. Kill zeroes the velocities of
    // all bodies, so the push has to follow it to have an effect.
    if (health <= 0) {
        if (!dead) Kill();
        // Hits on the body keep pushing the struck limb, also after death.
        if (bodyPart)
            if (PhysicsBody* limb = bodyPart->AttachedBody())
                if (direction.SqrMagnitude() > 0) limb->AddForce(direction.Normalized() * 100, ForceMode::Impulse);
    }
}

void EnemyHealth::Heal(float dmg) {
    health = std::min(health + dmg, totalHealth);
    UpdateHealthBar();
    if (HealthBillboardManager* ui = healthUI.Get()) ui->SetVisible();
}

void EnemyHealth::UpdateHealthBar() {
    SceneObject* b = healthBar.Get();
    if (!b || totalHealth <= 0) return;
    Transform& t = b->GetTransform();
    Vector3 s = t.LocalScale();
    // Health below zero counts as zero, or the bar would turn inside out.
    s.x = originalBarScale * std::max(0.0f, health) / totalHealth;
    t.SetLocalScale(s);
    // The bar empties towards its left end.
    Vector3 p = t.LocalPosition();
    // Moves the centre by half the lost width: at full scale 1 and a quarter of the health, the
    // scale is 0.25 and the centre -0.375, which keeps the left end of a unit-wide bar at -0.5.
    p.x = -(originalBarScale - s.x) / 2;
    t.SetLocalPosition(p);
}

void EnemyHealth::RemoveAllForces() {
    for (PhysicsBody* b : Owner().GetComponentsInChildren<PhysicsBody>(true)) {
        b->SetKinematic(false);
        b->SetVelocity(Vector3::zero());
    }
}

void EnemyHealth::Kill() {
    Engine& engine = Engine::Get();
    SceneObject& self = Owner();
    // Spares this component, so that later hits can still push the limbs. Walking by index counts
    // on Destroy leaving the list unchanged during the loop; otherwise the next component would be
    // skipped.
    for (int i = 0; i < self.ComponentCount(); ++i) {
        Component* c = self.ComponentAt(i);
        if (c != this && !IsBodyPart(*c)) engine.Destroy(c);
    }
    if (NavAgent* n = GetComponent<NavAgent>()) engine.Destroy(n);
    RemoveAllForces();
    // A running animation would go on writing the pose over the falling bodies.
    if (AnimationController* a = anim.Get()) a->SetEnabled(false);
    if (SceneObject* w = weapon.Get()) engine.Destroy(w);
    if (SceneObject* h = hud.Get()) engine.Destroy(h);
    dead = true;
    engine.Destroy(&self, 5.0f);
}

}  // namespace EnemyAI
