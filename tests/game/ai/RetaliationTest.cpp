// NPCs fight back at the player: a hit that names the player (its gun, its
// rocket's blast, its dart) makes the NPC take the player as its enemy, its
// comrades near it join, its shots and punches lower the player's health,
// and the target is let go once the player dies or goes out of reach. NPCs
// the player never hurt, and frozen ones, leave it alone.
#include <algorithm>
#include <string>

#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/Retaliation.h"
#include "ai/StateController.h"
#include "ai/actions/AttackAction.h"
#include "ai/decisions/AlertManagement.h"
#include "game/weapons/WeaponWorld.h"
#include "health/Effects.h"
#include "health/PlayerHealth.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Random.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectData.h"
#include "syringes/SyringeBullet.h"

using EnemyAI::StateController;

namespace {

class Retaliation : public WeaponWorld {
protected:
    void SetUp() override {
        WeaponWorld::SetUp();
        SceneObject* gc = engine->FindWithTag("GameController");
        ASSERT_TRUE(gc);
        gc->AddComponent<GroupManager>();
        auto* alertManager = gc->AddComponent<AlertManagement>();
        alertManager->alertRadius = 15;  // as the level sets it
        alertManager->alertMask = LayerMask::Only(0);
        health = player->GetComponent<PlayerHealth>();
        ASSERT_TRUE(health);
    }
    void TearDown() override {
        GroupRelations::Clear();
        WeaponWorld::TearDown();
    }

    // An NPC template copy at `at`, turned `yaw` degrees, in `group`.
    SceneObject* Npc(const std::string& name, Vector3 at, float yaw, int group) {
        auto* t = engine->Assets().Load<Template>("templates/npc/" + name);
        EXPECT_TRUE(t) << name;
        if (!t) return nullptr;
        SceneObject* o = Instantiate(t, at, Quaternion::Euler(0, yaw, 0));
        GroupManager::Instance->AddToGroup(group, o);
        return o;
    }
    static StateController* Brain(SceneObject* npc) { return npc->GetComponent<StateController>(); }
    static Collider* Chest(SceneObject* npc) {
        SceneObject* chest = npc->GetComponent<HumanoidRig>()->Bone(HumanBone::Chest);
        return chest ? chest->GetComponent<Collider>() : nullptr;
    }
    // A hit on the NPC's chest delivered as a weapon of `origin` delivers it.
    static void Hit(SceneObject* npc, SceneObject* origin, float damage = 10) {
        Collider* chest = Chest(npc);
        ASSERT_TRUE(chest);
        const Vector3 at = chest->GetTransform().Position();
        chest->Owner().SendMessageUpwards(
            "HitCallback", MessageArg(HealthManager::DamageInfo(at, Vector3::forward(), damage, chest, origin)));
    }
    // Runs until the player has lost health or `seconds` passed; true when it did.
    bool RunUntilPlayerHurt(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            engine->Frame(kFrame);
            if (health->health < health->TotalHealth()) return true;
        }
        return false;
    }

    // A rifleman the player hurt, with an enemy of another group about: once
    // `letGo` has done its part, the next draw drops the player and takes the
    // enemy, and no more shots come the player's way.
    template <class F>
    void ExpectLetGo(F&& letGo) {
        SceneObject* npc = Npc("rifleman", {0, 0, 10}, 180, 0);
        SceneObject* enemy = Npc("pistol_fighter", {20, 0, 20}, 0, 1);
        StateController* brain = Brain(npc);
        Run(0.1f);
        Hit(npc, player);
        ASSERT_EQ(brain->aimTarget.Get(), player);
        letGo(*brain);
        Run(1.1f);  // the next draw
        EXPECT_FALSE(brain->retaliationTarget) << "the player is let go";
        EXPECT_EQ(brain->aimTarget.Get(), enemy) << "the draw among the hostile groups takes over";
        const float left = health->health;
        Run(3);
        EXPECT_FLOAT_EQ(health->health, left) << "no more shots at the player";
    }

    PlayerHealth* health = nullptr;
};

// ---- the player's own weapons name the player ------------------------------------

TEST_F(Retaliation, ARiflemanShotInTheBackByThePlayerTurnsAndShootsItBack) {
    Held("burst_rifle");
    Run(0.3f);
    // One shot into the open shows the line the camera fires along.
    shoot->SetShooting(true);
    ShotTimes(0.3f);
    shoot->SetShooting(false);
    Run(1.0f);
    const Vector3 from = shoot->lastShotOrigin, dir = shoot->lastShotDirection;
    // A rifleman ten metres down that line, its back to the player, its chest on the line.
    SceneObject* npc = Npc("rifleman", {0, 0, 20}, 0, 0);
    Run(0.05f);
    const Vector3 chestHigh = Chest(npc)->GetTransform().Position();
    const Vector3 onLine = from + dir * (12.0f - from.z) / dir.z;
    npc->GetTransform().SetPosition(onLine - Vector3(0, chestHigh.y, 0));
    StateController* brain = Brain(npc);
    ASSERT_TRUE(brain);
    brain->patrolWayPoints = {npc->GetTransform().Position()};  // it stands where it is put
    Run(0.1f);
    auto* npcHealth = npc->GetComponent<EnemyAI::EnemyHealth>();
    npcHealth->health = 1000;  // a head shot does not end the test
    const float before = npcHealth->health;

    shoot->SetShooting(true);
    ShotTimes(0.5f);
    shoot->SetShooting(false);
    ASSERT_LT(npcHealth->health, before) << "the burst struck the rifleman";
    EXPECT_EQ(npcHealth->KillReason(), "Player");
    EXPECT_EQ(brain->retaliationTarget.Get(), player);
    EXPECT_EQ(brain->aimTarget.Get(), player);

    const Vector3 toPlayer = (player->GetTransform().Position() - npc->GetTransform().Position()).Normalized();
    float facing = -1;
    bool hurt = false;
    for (float t = 0; t < 20 && !hurt; t += kFrame) {
        engine->Frame(kFrame);
        facing = std::max(facing, Vector3::Dot(npc->GetTransform().Forward(), toPlayer));
        hurt = health->health < health->TotalHealth();
    }
    EXPECT_GT(facing, 0.8f) << "the rifleman turned to the player";
    ASSERT_TRUE(hurt) << "the rifleman's bullets reached the player";
    EXPECT_EQ(health->KillReason(), "Rifleman");
    EXPECT_EQ(brain->aimTarget.Get(), player) << "the draw keeps the player while it lives and is near";
}

TEST_F(Retaliation, ARocketsBlastAndADartNameTheShooter) {
    struct Case {
        const char* what;
        bool rocket;
    };
    for (const Case c : {Case{"rocket blast", true}, Case{"dart", false}}) {
        SCOPED_TRACE(c.what);
        SceneObject* npc = Npc("rifleman", {0, 0, 10}, 0, 0);
        // It outlives a blast on every part of its body.
        npc->GetComponent<EnemyAI::EnemyHealth>()->health = 10000;
        StateController* brain = Brain(npc);
        Run(0.1f);
        if (c.rocket) {
            // The blast goes off beside the NPC, as a rocket's does when it meets the ground there.
            auto* t = engine->Assets().Load<Template>("templates/weapons/rocket");
            ASSERT_TRUE(t);
            SceneObject* rocket = Instantiate(t, Vector3(1, 0.5f, 10), Quaternion::identity());
            rocket->SendMessage("FiredBy", MessageArg(player));
            rocket->SendMessage("Explode");
        } else {
            auto* t = engine->Assets().Load<Template>("templates/syringes/dart");
            ASSERT_TRUE(t);
            const Vector3 chest = Chest(npc)->GetTransform().Position();
            SceneObject* dart = Instantiate(t, chest - Vector3(0, 0, 3), Quaternion::identity());
            auto* bullet = dart->GetComponent<SyringeBullet>();
            bullet->LoadData(engine->Assets().Load<ObjectData>("catalogue/syringes/speed"));
            dart->SendMessage("FiredBy", MessageArg(player));
            auto* flight = dart->GetComponent<PhysicsBody>();
            flight->SetUseGravity(false);
            flight->SetVelocity({0, 0, 10});
        }
        Run(0.6f);
        EXPECT_EQ(brain->retaliationTarget.Get(), player);
        EXPECT_EQ(brain->aimTarget.Get(), player);
        DestroyNow(npc);
        Run(0.1f);
    }
}

TEST_F(Retaliation, APlayerInItsOwnBlastIsHurtByABlastNotByItself) {
    ExplosionSweep(player->GetTransform().Position(), 3, 0, 35, true, nullptr, player);
    EXPECT_FLOAT_EQ(health->health, health->TotalHealth() - 35);
    EXPECT_EQ(health->KillReason(), "null") << "as any explosion reads";
}

// ---- who joins -------------------------------------------------------------------

TEST_F(Retaliation, TheHurtNpcsGroupAndAlliesNearItJoinOthersKeepTheirOwnFights) {
    GroupRelations::Set(0, 2, Relation::Allied);
    SceneObject* hurt = Npc("rifleman", {0, 0, 10}, 180, 0);
    struct Case {
        const char* what;
        Vector3 at;
        int group;
        bool joins;
    };
    const Case cases[] = {
        {"a comrade beside it", {4, 0, 12}, 0, true},
        {"a comrade beyond the alert radius", {-24, 0, 24}, 0, false},
        {"an ally beside it", {-4, 0, 12}, 2, true},
        {"an enemy beside it", {3, 0, 6}, 1, false},
    };
    std::vector<SceneObject*> others;
    for (const Case& c : cases) others.push_back(Npc("pistol_fighter", c.at, 0, c.group));
    health->health = 1e6f;  // three of them shoot well: the player outlives the test
    Run(0.1f);
    Hit(hurt, player);
    EXPECT_EQ(Brain(hurt)->retaliationTarget.Get(), player);
    for (size_t i = 0; i < others.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        StateController* b = Brain(others[i]);
        EXPECT_EQ(b->retaliationTarget.Get() == player, cases[i].joins);
        if (cases[i].joins) {
            EXPECT_EQ(b->aimTarget.Get(), player);
            EXPECT_TRUE(b->variables.hearAlert) << "it hears where the player stands";
            EXPECT_EQ(b->personalTarget, player->GetTransform().Position());
        }
    }
    // The once-a-second draw keeps the player for those that joined.
    Run(2.1f);
    EXPECT_EQ(Brain(others[0])->aimTarget.Get(), player);
    EXPECT_EQ(Brain(others[2])->aimTarget.Get(), player);
    EXPECT_NE(Brain(others[3])->aimTarget.Get(), player);
}

TEST_F(Retaliation, AnNpcFightingThePlayerHearsItsShotsComeFromThePlayerNotFromTheCamera) {
    // The player's gun sends its alert from the camera, two metres behind and
    // above the player; an NPC aiming there would shoot over the player's head.
    SceneObject* fighter = Npc("rifleman", {2, 0, 8}, 180, 0);
    SceneObject* other = Npc("rifleman", {-2, 0, 8}, 180, 1);
    SceneObject* otherEnemy = Npc("pistol_fighter", {-2, 0, 20}, 0, 2);
    Run(0.1f);
    Hit(fighter, player);
    Brain(other)->aimTarget = otherEnemy;
    for (StateController* b : {Brain(fighter), Brain(other)}) b->SetEnabled(false);  // only the alert moves them
    const Vector3 camera = player->GetTransform().Position() + Vector3(0.4f, 1.7f, -2);
    engine->FindWithTag("GameController")->GetComponent<AlertManagement>()->AlertNearby(camera, camera, 0);
    EXPECT_TRUE(Brain(fighter)->variables.hearAlert);
    EXPECT_EQ(Brain(fighter)->personalTarget, player->GetTransform().Position()) << "where the player stands";
    EXPECT_TRUE(Brain(other)->variables.hearAlert);
    EXPECT_EQ(Brain(other)->personalTarget, camera) << "an NPC busy with another goes to look where the shot came from";
}

TEST_F(Retaliation, AnNpcFightingThePlayerSeesItUnlessSomethingStandsBetween) {
    // The player's feet rest a hair into the ground, as in the level, where
    // a line to them would end in the floor and never see it.
    body->SetKinematic(true);
    player->GetTransform().SetPosition({0, -0.0025f, 0});
    SceneObject* npc = Npc("rifleman", {0, 0, 10}, 180, 0);
    Run(0.1f);
    Hit(npc, player);
    StateController* brain = Brain(npc);
    Run(kFrame);
    EXPECT_FALSE(brain->BlockedSight()) << "in the open";
    Box("Wall", {0, 1.5f, 5}, {4, 3, 0.5f});
    Run(kFrame);  // the cached answer of the last tick goes
    EXPECT_TRUE(brain->BlockedSight()) << "behind a wall";
}

TEST_F(Retaliation, ABrawlerHurtByThePlayerChasesAndPunchesIt) {
    SceneObject* npc = Npc("brawler", {0, 0, 7}, 0, 0);
    Run(0.1f);
    Hit(npc, player);
    ASSERT_TRUE(RunUntilPlayerHurt(10)) << "the brawler reached the player and punched";
    EXPECT_FLOAT_EQ(health->health, health->TotalHealth() - 50);
    EXPECT_EQ(health->KillReason(), "Brawler");
}

// ---- letting go ------------------------------------------------------------------

TEST_F(Retaliation, TheTargetIsDroppedWhenThePlayerDies) {
    ExpectLetGo([&](StateController&) {
        health->TakeDamage(player->GetTransform().Position(), Vector3::zero(), 1000, nullptr, nullptr);
        ASSERT_TRUE(health->dead);
    });
}

TEST_F(Retaliation, TheTargetIsDroppedWhenThePlayerGoesOutOfReach) {
    ExpectLetGo([&](StateController& brain) {
        body->SetKinematic(true);
        const float reach = EnemyAI::RetaliationReach(brain);
        player->GetTransform().SetPosition({0, 0, brain.GetTransform().Position().z - reach - 1});
    });
}

// ---- who leaves the player alone ---------------------------------------------------

TEST_F(Retaliation, NpcsThePlayerNeverHurtIgnoreItAndFightEachOther) {
    // Two groups facing each other with the player standing in their line
    // of fire, and hits that carry no player: another NPC's, and an
    // origin-less blast's. Their shots pass the player by.
    SceneObject* red = Npc("rifleman", {-8, 0, 6}, 90, 0);
    SceneObject* blue = Npc("rifleman", {8, 0, 6}, -90, 1);
    body->SetKinematic(true);
    player->GetTransform().SetPosition({0, 0, 6});
    Run(0.1f);
    Hit(red, blue);
    Hit(blue, nullptr);
    for (float t = 0; t < 8; t += 0.5f) {
        Run(0.5f);
        EXPECT_NE(Brain(red)->aimTarget.Get(), player);
        EXPECT_NE(Brain(blue)->aimTarget.Get(), player);
    }
    EXPECT_FALSE(Brain(red)->retaliationTarget);
    EXPECT_FALSE(Brain(blue)->retaliationTarget);
    EXPECT_EQ(Brain(red)->aimTarget.Get(), blue);
    EXPECT_EQ(Brain(blue)->aimTarget.Get(), red);
    EXPECT_LT(blue->GetComponent<EnemyAI::EnemyHealth>()->health, 90) << "they fought each other";
    EXPECT_FLOAT_EQ(health->health, health->TotalHealth()) << "no stray shot struck the player";
}

TEST_F(Retaliation, ShotsAtThePlayerScatterWiderThanShotsAtAnNpc) {
    // NPC marksmanship is tuned for fights among NPCs; aimed at the player
    // the same draws open a cone kAimErrorAgainstPlayer times wider, so a
    // burst at 15 m no longer lands whole.
    SceneObject* npc = Npc("rifleman", {0, 0, 15}, 180, 0);
    SceneObject* enemy = Npc("pistol_fighter", {2, 0, 0}, 0, 1);
    StateController* brain = Brain(npc);
    Run(0.1f);
    const Vector3 at = player->GetTransform().Position() + Vector3(0, 1.2f, 0);
    // The mean angle between the aim and the shot over the same 200 draws.
    auto meanError = [&] {
        Random::InitState(7);
        const Vector3 muzzle = AttackAction::MuzzleOf(*brain).position;
        const Vector3 line = (at - muzzle).Normalized();
        float sum = 0;
        for (int i = 0; i < 200; ++i) {
            Vector3 dir;
            RaycastHit hit;
            AttackAction::ShotRayAt(*brain, at, dir, hit);
            sum += Vector3::Angle(line, dir);
        }
        return sum / 200;
    };
    brain->aimTarget = enemy;
    const float atNpc = meanError();
    Hit(npc, player);
    ASSERT_EQ(brain->aimTarget.Get(), player);
    const float atPlayer = meanError();
    ASSERT_GT(atNpc, 0.1f) << "the rifleman's own scatter";
    EXPECT_NEAR(atPlayer / atNpc, EnemyAI::kAimErrorAgainstPlayer, 0.1f);
}

TEST_F(Retaliation, AFrozenNpcShotByThePlayerDoesNothing) {
    SceneObject* npc = Npc("rifleman", {0, 0, 8}, 180, 0);
    SceneObject* comrade = Npc("rifleman", {3, 0, 8}, 180, 0);
    Run(0.1f);
    for (SceneObject* o : {npc, comrade}) {
        auto* ice = o->AddComponent<Freeze>();
        ice->Initialize();  // as the freeze tool readies what it freezes
        ice->FreezeObject(false);
    }
    Hit(npc, player);
    EXPECT_FALSE(Brain(npc)->retaliationTarget);
    EXPECT_FALSE(Brain(comrade)->retaliationTarget) << "ice does not rally";
    EXPECT_FALSE(RunUntilPlayerHurt(4));
    EXPECT_NE(Brain(npc)->aimTarget.Get(), player);
}

}  // namespace
