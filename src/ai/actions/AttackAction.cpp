#include "AttackAction.h"

#include <algorithm>

#include "ai/ClassStats.h"
#include "ai/EnemyAnimation.h"
#include "ai/GeneralStats.h"
#include "ai/Retaliation.h"
#include "ai/StateController.h"
#include "ai/actions/ShotTracer.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Random.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

using EnemyAI::ClassStats;
using EnemyAI::StateController;

namespace {
AnimationController* AnimOf(const StateController& c) {
    EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get();
    return ea ? ea->anim.Get() : nullptr;
}

Vector3 UnitOrZero(Vector3 v) {
    const float m = v.Magnitude();
    return m < 1e-5f ? Vector3::zero() : v / m;
}

// The flash only lives a tenth of a second; the routine belongs to the brain,
// so a flash still burning when the NPC dies goes with its gun.
Routine RemoveFlash(Ref<SceneObject> flash) {
    co_await Seconds(0.1f);
    if (SceneObject* f = flash.Get()) Destroy(f);
}
}  // namespace

void AttackAction::BurstSetup(StateController& c) {
    const int half = c.maximumBurst / 2;
    // Random::Range(int, int) excludes its upper end and gives `half` itself
    // when the range is empty (maximumBurst 0 or 1).
    c.variables.shotsInRound = static_cast<float>(Random::Range(half, c.maximumBurst));
    c.variables.currentShots = 0;
    if (AnimationController* a = AnimOf(c)) {
        a->ResetTrigger("Shooting");
        a->SetBool("Crouch", false);
    }
    c.variables.waitInCoverTimer = 0;
    if (EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get()) ea->ActivatePendingAim();
}

void AttackAction::Act(StateController& c) {
    c.focusSight = true;
    const ClassStats* cs = c.classStats.Get();
    if (cs && cs->weaponType != ClassStats::WeaponType::NONE && c.Aiming()) ShotCycle(c);
    c.variables.blindEngageTimer += Time::DeltaTime();
}

void AttackAction::ShotCycle(StateController& c) {
    const float dt = Time::DeltaTime();
    const float rate = c.classStats ? c.classStats->shotRateFactor : 0;
    float& timer = c.variables.shotTimer;
    if (Time::TimeScale() > 0 && timer == 0) {
        if (AnimationController* a = AnimOf(c)) a->SetTrigger("Shooting");
        CastShot(c);
        timer += rate * dt;
    } else if (timer >= 2 * dt + 0.1f) {
        c.bullets = std::max(c.bullets - 1, 0);
        timer = 0;
        c.variables.currentShots += 1;
    } else {
        timer += rate * dt;
    }
}

AttackAction::Muzzle AttackAction::MuzzleOf(const StateController& c) {
    Muzzle m;
    const Transform& npc = c.GetTransform();
    m.right = npc.Right();
    if (EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get()) {
        if (SceneObject* muzzle = ea->gunMuzzle.Get()) {
            m.parent = &muzzle->GetTransform();
            m.position = m.parent->Position();
            m.right = m.parent->Right();
            return m;
        }
        if (AnimationController* a = ea->anim.Get())
            if (Transform* hand = a->GetBoneTransform(HumanBone::RightHand)) {
                m.position = hand->Position();
                return m;
            }
    }
    m.position = npc.Position() + Vector3(0, 1.4f, 0);
    return m;
}

bool AttackAction::ShotRay(const StateController& c, Vector3& dir, RaycastHit& hit) {
    // At the enemy's body, not at the feet the senses remember.
    return ShotRayAt(c, EnemyAI::AimPoint(c), dir, hit);
}

bool AttackAction::ShotRayAt(const StateController& c, Vector3 at, Vector3& dir, RaycastHit& hit) {
    const float rate = (c.classStats ? c.classStats->shotErrorRate : 0) *
                       (EnemyAI::FightsThePlayer(c) ? EnemyAI::kAimErrorAgainstPlayer : 1.0f);
    // Drawn in this order whatever happens next, so seeded runs repeat.
    const float e1 = Random::Range(-rate, rate);
    const float e2 = Random::Range(-rate, rate);
    const Muzzle m = MuzzleOf(c);
    const Transform& npc = c.GetTransform();
    // Nothing to aim at: no ray (the draws above are still made).
    if (!at.IsFinite()) {
        dir = Vector3::zero();
        return false;
    }
    const Vector3 aim = UnitOrZero(at - m.position);
    dir = UnitOrZero(aim + npc.Right() * e1 + npc.Up() * e2);
    // The physics layer reads a zero length as "as far as it goes"; a shot of
    // no range reaches nothing.
    if (c.viewRadius <= 0 || dir == Vector3::zero()) return false;
    // Shots of an NPC fighting back at the player can strike the player's layer too.
    const LayerMask mask = (c.generalStats ? c.generalStats->shotMask : LayerMask()) | EnemyAI::FightingBackMask(c);
    return Physics::Raycast(m.position, dir, hit, c.viewRadius, mask);
}

void AttackAction::CastShot(StateController& c) {
    Vector3 dir;
    RaycastHit hit;
    if (ShotRay(c, dir, hit) && hit.collider) {
        SceneObject* struck = hit.body ? &hit.body->Owner() : &hit.collider->Owner();
        const bool organic = HealthManager::FindOn(&hit.collider->Owner()) != nullptr;
        DoShot(c, dir, hit.point, hit.normal, organic, struck, hit.collider);
    } else {
        DoShot(c, dir, MuzzleOf(c).position + dir * 500.0f, Vector3::zero(), false, nullptr, nullptr);
    }
}

void AttackAction::DoShot(StateController& c, Vector3 dir, Vector3 point, Vector3 normal, bool organic,
                          SceneObject* struck, Collider* collider) {
    const ClassStats* cs = c.classStats.Get();
    const Muzzle m = MuzzleOf(c);
    if (cs && cs->muzzleFlash && m.parent) {
        if (SceneObject* flash = Instantiate(cs->muzzleFlash.Get(), m.parent)) {
            flash->GetTransform().SetLocalPosition(Vector3::zero());
            flash->GetTransform().SetLocalEulerAngles({0, 0, -90});
            c.StartRoutine(RemoveFlash(flash));
        }
    }
    if (cs && cs->shot) {
        if (SceneObject* tracer = Instantiate(cs->shot.Get(), m.parent)) {
            Transform& t = tracer->GetTransform();
            t.SetPosition(m.position - m.right * 0.5f);
            if (dir != Vector3::zero()) t.SetRotation(Quaternion::LookRotation(dir, Vector3::up()));
            // The template only knows how it looks; how far this shot went is known here.
            if (auto* streak = tracer->GetComponent<ShotTracer>())
                streak->SetLength(Vector3::Dot(point - t.Position(), t.Forward()));
        }
    }
    if (struck && !organic && cs) {
        if (cs->bulletHole)
            Instantiate(cs->bulletHole.Get(), point + normal * 0.01f, Quaternion::FromToRotation(Vector3::up(), normal));
        // Sparks fly off the surface: the effect's forward axis along the normal.
        if (cs->sparks) Instantiate(cs->sparks.Get(), point, Quaternion::LookRotation(normal, Vector3::up()));
    }
    if (struck && organic) {
        if (HealthManager* health = HealthManager::FindOn(struck)) {
            health->SendKillReason(c.Owner().name);
            health->TakeDamage(point, dir, cs ? cs->bulletDamage : 0, collider, &c.Owner());
        }
    }
    if (cs) Audio::PlayClipAtPoint(cs->shotSound, m.position, 2.0f);
}
