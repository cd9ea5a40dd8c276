// The alert manager: a shot's origin waits for the once-a-second ping, then
// a sweep of spheres spreads from it wave by wave and tells the NPCs whose
// colliders it finds.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/decisions/AlertManagement.h"
#include "ai/decisions/HearDecision.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Template.h"
#include "support/GameFixture.h"
#include "support/SpawnerRig.h"

using namespace EnemyAI;

namespace {
constexpr int kAlertLayer = 12;

// Records every wave that reaches a sphere query (a wave past extraWaves stops before it).
class RecordingAlert : public AlertManagement {
public:
    std::vector<std::pair<Vector3, int>> queries;
    void AlertNearby(Vector3 origin, Vector3 target, int wave) override {
        if (wave <= extraWaves) queries.emplace_back(origin, wave);
        AlertManagement::AlertNearby(origin, target, wave);
    }
};

class Alerts : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        SceneObject* gc = engine->CreateObject("GameController");
        gc->SetTag("GameController");
        alerts = gc->AddComponent<RecordingAlert>();
        alerts->alertRadius = 5;
        remain = Add<State>("remain");
        calm = Add<State>("calm");
        stats = Add<GeneralStats>("stats");
        enemy = engine->CreateObject("Enemy");
        enemyHealth = enemy->AddComponent<HealthManager>();
        enemy->GetTransform().SetPosition({0, 0, 100});
    }
    template <class T>
    T* Add(const std::string& id) {
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
    // An NPC with a live enemy whose body part (a child ball) is on `layer`.
    StateController* Npc(Vector3 at, int layer = kAlertLayer, State* initial = nullptr) {
        SceneObject* o = engine->CreateObject("Npc");
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        auto* c = o->AddComponent<StateController>();
        c->currentState = initial ? initial : calm;
        c->remainState = remain;
        c->generalStats = stats;
        c->perceptionRadius = 2;
        SceneObject* part = engine->CreateObject("Chest");
        part->SetLayer(layer);
        part->GetTransform().SetParent(&o->GetTransform());
        part->GetTransform().SetLocalPosition({0, 0, 0});
        part->AddComponent<SphereCollider>();
        o->SetActive(true);
        c->aimTarget = enemy;
        return c;
    }
    void Frame() { engine->Frame(1.0f / 60.0f); }
    void Shot(Vector3 from) { engine->FindWithTag("GameController")->SendMessage("RootAlertNearby", from); }
    RecordingAlert* alerts = nullptr;
    State* remain = nullptr;
    State* calm = nullptr;
    GeneralStats* stats = nullptr;
    SceneObject* enemy = nullptr;
    HealthManager* enemyHealth = nullptr;
};

TEST_F(Alerts, EachWaveQueriesAroundEveryColliderTheWaveBeforeFound) {
    // A chain along x, each link 4 apart: a sphere of 5 around one link
    // reaches only the next, so each wave reaches one NPC further.
    const Vector3 shot{0, 0, 0};
    StateController* chain[] = {Npc({4, 0, 0}), Npc({8, 0, 0}), Npc({12, 0, 0})};
    struct Case {
        int extraWaves;
        int told;     // NPCs of the chain told, from the nearest
        int queries;  // 1 around the shot, then one per collider found per wave
    };
    const Case cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 4}};
    for (const Case& c : cases) {
        alerts->extraWaves = c.extraWaves;
        alerts->queries.clear();
        for (StateController* npc : chain) {
            npc->variables.hearAlert = false;
            npc->personalTarget = {};
        }
        alerts->AlertNearby(shot, shot, 0);
        EXPECT_EQ(static_cast<int>(alerts->queries.size()), c.queries) << "extraWaves " << c.extraWaves;
        ASSERT_FALSE(alerts->queries.empty());
        EXPECT_EQ(alerts->queries.front(), std::make_pair(shot, 0)) << "the first sphere is around the origin";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chain[i]->variables.hearAlert, i < c.told) << "extraWaves " << c.extraWaves << ", NPC " << i;
            // Every NPC told looks at where the shot came from, not at who passed it on.
            if (i < c.told) {
                EXPECT_EQ(chain[i]->personalTarget, shot);
            }
        }
    }
}

TEST_F(Alerts, TheSweepFindsOnlyItsMaskAndTellsOnlyNpcsWithALiveEnemy) {
    StateController* otherLayer = Npc({1, 0, 0}, 0);
    StateController* npc = Npc({-1, 0, 0});
    alerts->AlertNearby({}, {}, 0);
    EXPECT_FALSE(otherLayer->variables.hearAlert) << "the default mask is layer 12 only";
    EXPECT_TRUE(npc->variables.hearAlert);

    npc->variables.hearAlert = false;
    enemyHealth->dead = true;
    alerts->AlertNearby({}, {}, 0);
    EXPECT_FALSE(npc->variables.hearAlert) << "an NPC whose enemy is dead ignores alerts";
}

TEST_F(Alerts, AShotWaitsForTheNextPingAndALaterShotReplacesItsOrigin) {
    Frame();  // the manager starts; its ping comes a second later, then every second
    Shot({1, 0, 0});
    Shot({2, 0, 0});
    EXPECT_TRUE(alerts->AlertPending());
    engine->Advance(0.9f);
    EXPECT_TRUE(alerts->queries.empty());
    engine->Advance(0.2f);
    ASSERT_EQ(alerts->queries.size(), 1u);
    EXPECT_EQ(alerts->queries[0].first, Vector3(2, 0, 0));
    EXPECT_FALSE(alerts->AlertPending());
    engine->Advance(1.0f);
    EXPECT_EQ(alerts->queries.size(), 1u) << "one shot, one sweep";

    engine->FindWithTag("GameController")->SendMessage("RootAlertNearby", std::string("not a point"));
    EXPECT_FALSE(alerts->AlertPending());
}

TEST_F(Alerts, AnNpcThatHearsAShotNearbyTurnsItsAttentionToIt) {
    State* alerted = Add<State>("alerted");
    calm->transitions = {{Add<HearDecision>("hear"), alerted, remain}};
    StateController* npc = Npc({3, 0, 0}, kAlertLayer, calm);
    StateController* far = Npc({30, 0, 0}, kAlertLayer, calm);
    Frame();
    Shot({0, 1.5f, 0});
    engine->Advance(1.1f);
    EXPECT_EQ(npc->currentState.Get(), alerted);
    EXPECT_EQ(npc->personalTarget, Vector3(0, 1.5f, 0));
    EXPECT_EQ(far->currentState.Get(), calm);
}

// The level as authored: spawned fighters stand on the live layer that the
// level's alert mask covers.
class AlertInTheLevel : public SpawnerRig {};

TEST_F(AlertInTheLevel, AShotNearASpawnedFighterReachesItsBrainAndNotOneFarAway) {
    engine->AddModule(std::make_unique<NavigationSystem>());
    engine->AddModule(std::make_unique<AnimationSystem>());
    ASSERT_TRUE(engine->LoadSceneNow(1));
    Frames(30);
    SceneObject* gc = engine->FindWithTag("GameController");
    ASSERT_NE(gc, nullptr);
    auto* alerts = gc->GetComponent<AlertManagement>();
    ASSERT_NE(alerts, nullptr);
    auto* rifleman = engine->Assets().Load<Template>("templates/npc/rifleman");
    ASSERT_NE(rifleman, nullptr);
    SceneObject* near = Instantiate(rifleman, Vector3(5, 0, 5), Quaternion::identity());
    SceneObject* far = Instantiate(rifleman, Vector3(-45, 0, -45), Quaternion::identity());
    Frames(2);
    Physics::SyncTransforms();
    auto* nearBrain = near->GetComponent<StateController>();
    auto* farBrain = far->GetComponent<StateController>();
    nearBrain->aimTarget = far;
    farBrain->aimTarget = near;
    const Vector3 shot{5, 1.6f, 12};
    gc->SendMessage("RootAlertNearby", shot);
    alerts->PingAlert();
    EXPECT_TRUE(nearBrain->variables.hearAlert);
    EXPECT_EQ(nearBrain->personalTarget, shot);
    EXPECT_FALSE(farBrain->variables.hearAlert);
}
}  // namespace
