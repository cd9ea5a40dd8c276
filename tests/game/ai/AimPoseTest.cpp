// Where a shooting NPC points: the gun in its hands and the shots it fires
// go to the body of the enemy the senses found, not to its feet.
#include <cmath>
#include <string>

#include "ai/ClassStats.h"
#include "ai/EnemyAnimation.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/actions/AttackAction.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Template.h"
#include "support/NpcWorld.h"

using namespace EnemyAI;

namespace {

class AimPose : public NpcWorld {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SetUpWorld(120);
        SceneObject* cam = engine->CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 1.6f, -6});
        cam->AddComponent<Camera>();
        idle = engine->Assets().Load<State>("ai/states/idle");
        ASSERT_NE(idle, nullptr);
    }
    // A copy of an NPC template whose brain stands idle, so only what the
    // test asks for moves it.
    StateController* Spawn(const std::string& kind, Vector3 at, Quaternion facing = Quaternion::identity()) {
        auto* t = engine->Assets().Load<Template>("templates/npc/" + kind);
        EXPECT_NE(t, nullptr) << kind;
        if (!t) return nullptr;
        SceneObject* o = Instantiate(t, at, facing);
        auto* c = o->GetComponent<StateController>();
        c->currentState = idle;
        return c;
    }
    static Vector3 Chest(SceneObject& npc) {
        return npc.GetComponent<HumanoidRig>()->Bone(HumanBone::Chest)->GetTransform().Position();
    }
    // What the senses do on finding `enemy`, then the aim the attack asks for.
    static void Engage(StateController& shooter, SceneObject& enemy) {
        shooter.aimTarget = &enemy;
        shooter.personalTarget = enemy.GetTransform().Position();
        shooter.focusSight = true;
        shooter.enemyAnimation->ActivatePendingAim();
    }
    State* idle = nullptr;
};

TEST_F(AimPose, TheBarrelPointsAtTheChestOfTheEnemyBeingAimedAt) {
    struct Case {
        const char* shooter;
        Vector3 enemyAt;
    };
    const Case cases[] = {
        {"rifleman", {0, 0, 10}},
        {"rifleman", {7, 0, 7}},   // the body turns to it first
        {"rifleman", {0, 0, 30}},  // far
        {"rifleman", {1, 0, 3}},   // close
        {"pistol_fighter", {0, 0, 10}},
        {"pistol_fighter", {-6, 0, 12}},
    };
    float x = -40;
    for (const Case& k : cases) {
        const Vector3 base{x, 0, -20};
        x += 16;
        StateController* shooter = Spawn(k.shooter, base);
        StateController* enemy = Spawn("brawler", base + k.enemyAt, Quaternion::Euler(0, 180, 0));
        ASSERT_TRUE(shooter && enemy);
        engine->RunFrames(2, 1.0f / 60.0f);
        Engage(*shooter, enemy->Owner());
        engine->Advance(2.0f);
        ASSERT_TRUE(shooter->Aiming()) << k.shooter << " towards " << k.enemyAt.x << ", " << k.enemyAt.z;
        SceneObject* muzzle = shooter->enemyAnimation->gunMuzzle.Get();
        ASSERT_NE(muzzle, nullptr);
        // The muzzle's right axis points back along the barrel.
        const Vector3 barrel = -muzzle->GetTransform().Right();
        const Vector3 wanted = Chest(enemy->Owner()) - muzzle->GetTransform().Position();
        EXPECT_LT(Vector3::Angle(barrel, wanted), 3.0f) << k.shooter << " towards " << k.enemyAt.x << ", " << k.enemyAt.z;
        // Still on target a moment later, between breaths of the pose.
        engine->Advance(0.7f);
        const Vector3 later = Chest(enemy->Owner()) - muzzle->GetTransform().Position();
        EXPECT_LT(Vector3::Angle(-muzzle->GetTransform().Right(), later), 3.0f) << k.shooter << " towards " << k.enemyAt.x << ", " << k.enemyAt.z;
    }
}

TEST_F(AimPose, AnAimedShotStrikesTheBodyOfWhatTheSensesFound) {
    // Shots without spread, so the aim alone decides where they go.
    auto* gun = static_cast<ClassStats*>(engine->Assets().Add("test/gun", std::make_unique<ClassStats>()));
    gun->weaponType = ClassStats::WeaponType::LONG;
    gun->shotErrorRate = 0;
    struct Case {
        const char* what;
        float distance;
    };
    const Case cases[] = {{"brawler", 6}, {"brawler", 25}, {"post", 6}, {"post", 25}};
    float x = -40;
    for (const Case& k : cases) {
        const Vector3 base{x, 0, -30};
        x += 20;
        StateController* shooter = Spawn("rifleman", base);
        ASSERT_NE(shooter, nullptr);
        shooter->classStats = gun;
        SceneObject* target = nullptr;
        if (std::string(k.what) == "brawler") {
            target = &Spawn("brawler", base + Vector3(0, 0, k.distance), Quaternion::Euler(0, 180, 0))->Owner();
        } else {
            // A tall prop whose origin is at its foot, like a body's.
            target = engine->CreateObject("Post");
            target->GetTransform().SetPosition(base + Vector3(0, 0, k.distance));
            target->AddComponent<HealthManager>();
            SceneObject* block = engine->CreateObject("Block", target);
            block->GetTransform().SetLocalPosition({0, 1, 0});
            block->GetTransform().SetLocalScale({0.6f, 2, 0.6f});
            block->AddComponent<BoxCollider>();
        }
        engine->RunFrames(2, 1.0f / 60.0f);
        Engage(*shooter, *target);
        engine->Advance(2.0f);
        ASSERT_TRUE(shooter->Aiming()) << k.what << " at " << k.distance;
        Vector3 dir;
        RaycastHit hit;
        ASSERT_TRUE(AttackAction::ShotRay(*shooter, dir, hit)) << k.what << " at " << k.distance;
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_TRUE(hit.collider->GetTransform().IsChildOf(&target->GetTransform()))
            << k.what << " at " << k.distance << ": struck " << hit.collider->Owner().name;
        EXPECT_GT(hit.point.y, 0.9f) << k.what << " at " << k.distance << ": struck low";
        EXPECT_LT(hit.point.y, 1.7f) << k.what << " at " << k.distance << ": struck high";
    }
}

}  // namespace
