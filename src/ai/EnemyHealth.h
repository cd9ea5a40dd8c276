#pragma once
// An NPC's health: hits and head shots, the blood, the flinch, the floating
// bar, and death as a ragdoll removed five seconds later. A hit makes the
// NPC turn on its current enemy, not on its attacker, except that a hit from
// the player makes the player its enemy (ai/Retaliation.h).
#include "health/HealthManager.h"
#include "platform/scene/Template.h"

class AnimationController;

namespace EnemyAI {

class HealthBillboardManager;
class StateController;

class EnemyHealth : public HealthManager {
public:
    float health = 100;
    AssetRef<Template> healthHUD;
    AssetRef<Template> bloodSample;
    // Head hits count ten-fold.
    bool headshot = false;

    void TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart, SceneObject* origin) override;
    void Heal(float dmg) override;
    void Kill();
    void UpdateHealthBar();
    // Every body of the NPC leaves the animation and falls (ragdoll).
    void RemoveAllForces();

    float TotalHealth() const { return totalHealth; }
    SceneObject* HealthBarObject() const { return hud.Get(); }

    void OnCreate() override;
    void VisitFields(FieldVisitor& v) override;

private:
    float totalHealth = 0;
    Ref<SceneObject> weapon;
    Ref<SceneObject> hud;
    Ref<SceneObject> healthBar;
    float originalBarScale = 0;
    Ref<HealthBillboardManager> healthUI;
    Ref<AnimationController> anim;
    Ref<StateController> controller;
};

}  // namespace EnemyAI
