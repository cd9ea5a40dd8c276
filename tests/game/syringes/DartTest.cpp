// Syringe darts in flight, and two small prop behaviours: what a dart does
// to what it strikes (props, their parts, the ground, NPCs, syringe bombs),
// CollideScaller's shrinking and MaterialRandomizer's colours.
#include <cmath>

#include "ai/StateController.h"
#include "health/SyringeBomb.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Template.h"
#include "spawner/ObjectData.h"
#include "support/NpcWorld.h"
#include "syringes/CollideScaller.h"
#include "syringes/MaterialRandomizer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "syringes/SyringeBullet.h"

using namespace EnemyAI;

namespace {
class Darts : public NpcWorld {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SetUpWorld(60);
        engine->Find("Ground")->SetTag("Ground");
        engine->CreateObject("GameController")->SetTag("GameController");
    }
    void Frames(int n) { engine->RunFrames(n, 1.0f / 60.0f); }
    ObjectData* Entry(const std::string& file) {
        auto* e = engine->Assets().Load<ObjectData>("catalogue/syringes/" + file);
        EXPECT_NE(e, nullptr) << file;
        return e;
    }
    // A dart carrying `entry`, `distance` metres from `target`, flying at it
    // at 10 m/s without falling.
    SyringeBullet* Fire(ObjectData* entry, Vector3 target, float distance = 3) {
        auto* t = engine->Assets().Load<Template>("templates/syringes/dart");
        Vector3 from = target + Vector3{0, 0, -distance};
        SceneObject* dart = Instantiate(t, from, Quaternion::identity());
        auto* bullet = dart->GetComponent<SyringeBullet>();
        bullet->LoadData(entry);
        auto* body = dart->GetComponent<PhysicsBody>();
        body->SetUseGravity(false);
        body->SetVelocity({0, 0, 10});
        return bullet;
    }
    // A dynamic crate without health: a 1 m box body, resting on the ground.
    SceneObject* Crate(Vector3 at) {
        SceneObject* c = engine->CreateObject("Crate");
        c->GetTransform().SetPosition(at);
        c->AddComponent<BoxCollider>();
        c->AddComponent<PhysicsBody>();
        return c;
    }
    SceneObject* Npc(Vector3 at) {
        auto* t = engine->Assets().Load<Template>("templates/npc/rifleman");
        SceneObject* npc = Instantiate(t, at, Quaternion::identity());
        // The brain stays out of the way: its patrol would walk the NPC off.
        npc->GetComponent<StateController>()->SetEnabled(false);
        return npc;
    }
};

TEST_F(Darts, AShrinkDartScalesTheStruckPropOnceSticksToItAndGoesFiveSecondsLater) {
    SceneObject* crate = Crate({0, 0.5f, 0});
    Frames(5);
    SyringeBullet* dart = Fire(Entry("shrink"), {0, 0.5f, 0});
    Ref<SceneObject> dartObj(&dart->Owner());
    Frames(30);
    EXPECT_FLOAT_EQ(crate->GetTransform().LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(crate->GetTransform().LocalScale().y, 0.5f);
    EXPECT_EQ(dartObj->GetTransform().Parent(), &crate->GetTransform()) << "the dart rides with the body it struck";
    EXPECT_TRUE(dart->GetComponent<PhysicsBody>()->IsKinematic());
    // Stuck in the crate, it touches it again and again: only the first strike counts.
    Frames(60);
    EXPECT_FLOAT_EQ(crate->GetTransform().LocalScale().x, 0.5f);
    // It struck about a quarter of a second after it was fired.
    Frames(3 * 60);
    EXPECT_TRUE(dartObj) << "still there before five seconds";
    Frames(60);
    EXPECT_FALSE(dartObj) << "removed five seconds after the strike";
}

TEST_F(Darts, ADartIsHarmlessForItsFirstTenthOfASecond) {
    SceneObject* crate = Crate({0, 0.5f, 0});
    Frames(5);
    // 0.6 m away at 10 m/s: it strikes after about 0.05 s, before it is armed.
    SyringeBullet* dart = Fire(Entry("shrink"), {0, 0.5f, 0}, 0.6f);
    Frames(20);
    EXPECT_FLOAT_EQ(crate->GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(dart->Owner().GetTransform().Parent(), nullptr);
}

TEST_F(Darts, AGrowDartScalesTheColliderPartItStrikesNeverTheGround) {
    // A static post whose top half is a separate part with its own collider.
    SceneObject* post = engine->CreateObject("Post");
    post->GetTransform().SetPosition({0, 0.5f, 0});
    post->AddComponent<BoxCollider>();
    SceneObject* top = engine->CreateObject("Top");
    top->GetTransform().SetParent(&post->GetTransform(), false);
    top->GetTransform().SetLocalPosition({0, 1, 0});
    top->AddComponent<BoxCollider>();
    Frames(2);
    Fire(Entry("grow"), {0, 1.5f, 0});
    Frames(30);
    EXPECT_FLOAT_EQ(top->GetTransform().LocalScale().x, 2.0f) << "the struck part grows";
    EXPECT_FLOAT_EQ(post->GetTransform().LocalScale().x, 1.0f) << "its parent does not";

    SceneObject* ground = engine->Find("Ground");
    const Vector3 before = ground->GetTransform().LocalScale();
    SceneObject* down = &Fire(Entry("grow"), {5, 0, 5}, 1)->Owner();
    down->GetTransform().SetPosition({5, 3.0f, 5});  // armed before it lands
    down->GetComponent<PhysicsBody>()->SetVelocity({0, -10, 0});
    Frames(30);
    EXPECT_EQ(ground->GetTransform().LocalScale(), before);
    EXPECT_TRUE(down->GetComponent<PhysicsBody>()->IsKinematic()) << "the dart did strike the ground";
}

// What each dart does to an NPC it strikes.
TEST_F(Darts, DartsIntoAnNpc) {
    struct Case {
        const char* entry;
        float scale;
        float speed;
    };
    const Case cases[] = {
        {"grow", 2, 1},
        {"shrink", 0.5f, 1},
        {"speed", 1, 2},
        {"jump", 1, 1},  // jumping is the player's alone
    };
    float x = -20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SceneObject* npc = Npc({x, 0, 0});
        x += 10;
        Frames(10);
        auto* brain = npc->GetComponent<StateController>();
        Fire(Entry(c.entry), npc->GetTransform().Position() + Vector3{0, 1.2f, 0});
        Frames(30);
        EXPECT_FLOAT_EQ(npc->GetTransform().LocalScale().x, c.scale);
        EXPECT_FLOAT_EQ(brain->SpeedMultiplier, c.speed);
    }
}

TEST_F(Darts, EachDartCountsOnceOnASyringeBomb) {
    auto* bombTemplate = engine->Assets().Load<Template>("templates/props/syringe_bomb");
    ASSERT_NE(bombTemplate, nullptr);
    SceneObject* bomb = Instantiate(bombTemplate, {0, 0, 0}, Quaternion::identity());
    auto* counter = bomb->GetComponentInChildren<SyringeBomb>(true);
    ASSERT_NE(counter, nullptr);
    counter->syringeUses = 3;
    Frames(10);
    const Vector3 centre = bomb->GetTransform().Position() + Vector3{0, 0.3f, 0};
    Fire(Entry("heal"), centre);
    Frames(60);
    EXPECT_EQ(counter->syringeUses, 2) << "one dart, one count, however long it stays stuck";
    Fire(Entry("heal"), centre);
    Frames(60);
    EXPECT_EQ(counter->syringeUses, 1);
    EXPECT_FALSE(counter->explode);
    Fire(Entry("heal"), centre);
    Frames(60);
    EXPECT_TRUE(counter->explode) << "the third dart sets it off";
}

TEST_F(Darts, CollideScallerShrinksOnEachCollisionWhileItsCountLastsThenVanishes) {
    SceneObject* thing = Crate({0, 5, 0});
    auto* scaler = thing->AddComponent<CollideScaller>();
    scaler->count = 2;
    Ref<SceneObject> alive(thing);
    const float expected[] = {0.7f, 0.49f};
    for (float e : expected) {
        Collision hit(*engine->Find("Ground")->GetComponent<Collider>(), nullptr, *engine->Find("Ground"));
        scaler->OnCollisionBegin(hit);
        EXPECT_NEAR(thing->GetTransform().LocalScale().x, e, 1e-6f);
    }
    Frames(1);
    ASSERT_TRUE(alive) << "two collisions leave it, smaller";
    Collision third(*engine->Find("Ground")->GetComponent<Collider>(), nullptr, *engine->Find("Ground"));
    scaler->OnCollisionBegin(third);
    Frames(1);
    EXPECT_FALSE(alive) << "the third removes it";
}

TEST_F(Darts, MaterialRandomizerRecoloursTheRenderersOwnCopiesOpaque) {
    auto* shared = Add<Material>("randomized");
    shared->SetMainColor(Color(0.1f, 0.2f, 0.3f, 0.5f));
    SceneObject* thing = engine->CreateObject("Thing");
    auto* mesh = thing->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterials({shared, shared});
    auto* colours = thing->AddComponent<MaterialRandomizer>();
    colours->m_Mesh = mesh;
    colours->DrawRandom();
    std::vector<Material*> own = mesh->Materials();
    ASSERT_EQ(own.size(), 2u);
    for (Material* m : own) {
        EXPECT_NE(m, shared) << "each slot has its own copy";
        const Color c = m->MainColor();
        for (float v : {c.r, c.g, c.b}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_NE(own[0]->MainColor().r, own[1]->MainColor().r) << "each slot draws its own colour";
    EXPECT_EQ(shared->MainColor().r, 0.1f) << "the shared material is left alone";
}

// The speed a dosed NPC walks at is the agent's speed, which its actions
// already multiplied: the clips must not speed it up a second time.
TEST_F(Darts, ASpeedDoseMakesAnNpcRunExactlyThatMuchFaster) {
    auto walked = [&](float dose, float x) {
        SceneObject* npc = Npc({x, 0, -20});
        Frames(10);
        auto* brain = npc->GetComponent<StateController>();
        brain->SpeedMultiplierApply(dose);
        auto* agent = npc->GetComponent<NavAgent>();
        // What a move action sets: the stats' speed times the multiplier.
        agent->speed = 2.0f * brain->SpeedMultiplier;
        EXPECT_TRUE(agent->SetDestination({x, 0, 25}));
        Frames(90);  // up to speed
        const float z0 = npc->GetTransform().Position().z;
        Frames(120);
        const float metres = npc->GetTransform().Position().z - z0;
        Destroy(npc);
        Frames(1);
        return metres / 2.0f;
    };
    const float plain = walked(1, -10);
    const float dosed = walked(2, 10);
    ASSERT_GT(plain, 1.0f) << plain << " " << dosed;
    EXPECT_NEAR(dosed / plain, 2.0f, 0.2f) << plain << " m/s undosed, " << dosed << " m/s dosed";
}
}  // namespace
