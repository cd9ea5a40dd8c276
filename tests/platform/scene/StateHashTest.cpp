// The end-state hash: the same world hashes the same wherever it lives in
// memory, and one changed bit of anything it covers changes it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StateHash.h"
#include "support/EngineFixture.h"

namespace {

enum class Mood { Calm, Angry };

// Stands in for a game component: a health value, an enemy, a magazine list
// and a state, all only through its field list.
class Fighter : public Component {
public:
    float health = 100;
    Ref<SceneObject> enemy;
    std::vector<int> magazine{30, 30};
    Mood mood = Mood::Calm;
    // Names each field for the hash. The mood is given with a name for each value; a field left
    // out of this list would not be covered by the change test below.
    void VisitFields(FieldVisitor& v) override {
        v("health", health);
        v("enemy", enemy);
        v("magazine", magazine);
        v("mood", mood, {{"calm", Mood::Calm}, {"angry", Mood::Angry}});
    }
};

// Plain pointers into one engine's world. They dangle once that engine is gone, so nothing here
// may be used after a reset.
struct World {
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    SceneObject* child = nullptr;
    Fighter* fighter = nullptr;
};

// Makes the same objects in the same order on each call, so two engines end up with equal worlds.
// The two fighters name each other as enemy, which gives the hash a reference cycle to cope with.
World Build(Engine& e) {
    World w;
    w.a = e.CreateObject("Red");
    w.b = e.CreateObject("Blue");
    w.child = e.CreateObject("Gun", w.a);
    w.a->GetTransform().SetLocalPosition({1.5f, 0.25f, -3});
    w.a->GetTransform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    w.b->GetTransform().SetLocalPosition({-1, 0, 2});
    w.fighter = w.a->AddComponent<Fighter>();
    w.fighter->enemy = w.b;
    w.b->AddComponent<Fighter>()->enemy = w.a;
    return w;
}

// The smallest possible increase of a float. For 1.5 that is 2^-23, far below what a rounded or
// printed value would show.
float NextUp(float f) { return std::nextafter(f, INFINITY); }

class StateHashTest : public EngineFixture {};

TEST_F(StateHashTest, SameWorldHashesTheSameAtOtherAddressesAndIds) {
    // Kept as a number because the world it comes from is destroyed with the first engine.
    const int firstId = Build(*engine).a->InstanceId();
    StateHashResult first = StateHash::Of(*engine);
    // Red, Blue and the child Gun: children count as well as roots.
    EXPECT_EQ(first.objects, 3);
    EXPECT_EQ(StateHash::Of(*engine).hash, first.hash) << "taking the hash changes nothing";

    // The first engine goes before the process-wide state is reset, and the new one is made after
    // that, so the second world does not build on the first.
    engine.reset();
    ResetProcessState();
    EngineOptions o;
    o.assetsRoot = TestAssetsRoot();
    engine = std::make_unique<Engine>(o);
    // Other objects first, so every id and address differs, then gone again.
    for (int i = 0; i < 5; ++i) engine->DestroyNow(engine->CreateObject("filler"));
    // Fifty small allocations held until the end of the test, to shift where the second world
    // lands on the heap.
    std::vector<std::unique_ptr<int>> spacers(50);
    for (auto& s : spacers) s = std::make_unique<int>(0);
    World again = Build(*engine);
    // Guards the next check: with equal ids, equal hashes would not show that ids are left out.
    EXPECT_NE(again.a->InstanceId(), firstId);
    EXPECT_EQ(StateHash::Of(*engine).hash, first.hash);
    // The text is padded to sixteen lowercase digits, so leading zeros stay.
    EXPECT_EQ(StateHash::Hex(0x00ab0000000000cdull), "00ab0000000000cd");
}

TEST_F(StateHashTest, OneChangedBitOfAnythingCoveredChangesIt) {
    World w = Build(*engine);
    const uint64_t base = StateHash::Of(*engine).hash;
    // A change and the step that takes it back exactly. Both capture locals of this test by
    // reference and must not outlive it.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    Transform& t = w.a->GetTransform();
    // Copies taken before any change. Undo writes these back, so the original bits return without
    // computing an inverse.
    const Vector3 p = t.LocalPosition();
    const Quaternion r = t.LocalRotation();
    const Vector3 s = t.LocalScale();
    const Case cases[] = {
        {"position x by one float step", [&] { t.SetLocalPosition({NextUp(p.x), p.y, p.z}); },
         [&] { t.SetLocalPosition(p); }},
        {"rotation by a thousandth of a degree",
         [&] { t.SetLocalRotation(r * Quaternion::AngleAxis(0.001f, Vector3::up())); }, [&] { t.SetLocalRotation(r); }},
        {"scale z by one float step", [&] { t.SetLocalScale({s.x, s.y, NextUp(s.z)}); }, [&] { t.SetLocalScale(s); }},
        {"health by one float step", [&] { w.fighter->health = NextUp(100); }, [&] { w.fighter->health = 100; }},
        {"the enemy", [&] { w.fighter->enemy = w.child; }, [&] { w.fighter->enemy = w.b; }},
        {"no enemy", [&] { w.fighter->enemy = nullptr; }, [&] { w.fighter->enemy = w.b; }},
        {"a magazine", [&] { w.fighter->magazine[1] = 29; }, [&] { w.fighter->magazine[1] = 30; }},
        {"the state", [&] { w.fighter->mood = Mood::Angry; }, [&] { w.fighter->mood = Mood::Calm; }},
        {"a name", [&] { w.child->name = "Gum"; }, [&] { w.child->name = "Gun"; }},
        {"active", [&] { w.child->SetActive(false); }, [&] { w.child->SetActive(true); }},
        {"enabled", [&] { w.fighter->SetEnabled(false); }, [&] { w.fighter->SetEnabled(true); }},
        {"tag", [&] { w.b->SetTag("Player"); }, [&] { w.b->SetTag("Untagged"); }},
    };
    // The hash is checked after undo as well as after the change. Otherwise a leftover from one
    // case would make the next one differ from the base even if its own field were not covered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_NE(StateHash::Of(*engine).hash, base);
        c.undo();
        EXPECT_EQ(StateHash::Of(*engine).hash, base);
    }
    // A new object, and one gone, change it too.
    SceneObject* extra = engine->CreateObject("Extra");
    EXPECT_NE(StateHash::Of(*engine).hash, base);
    // Making and destroying an object uses up an id, yet the hash returns to the base: it depends
    // on what exists now, not on what has existed.
    engine->DestroyNow(extra);
    EXPECT_EQ(StateHash::Of(*engine).hash, base);
}

}  // namespace
