/*
 * Checks how objects are registered in groups and how their group colours them. AddToGroup drives
 * both: it lists the object under the id, gives it a GroupIdentity or updates the one it has, and
 * multiplies the material colour of a body that carries a ColorByGroup. GetGroup and GetGroupIDs
 * then read the registry back. Each fixture creates its own GroupManager, and the colour fixture
 * registers the render assets before it builds a body.
 */
#include "support/GameFixture.h"
#include "ai/ColorByGroup.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"

namespace {
class Groups : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        manager = engine->CreateObject("GameController")->AddComponent<GroupManager>();
    }
    GroupManager* manager = nullptr;
};

TEST_F(Groups, RegistrationAddsAnIdentityAndKeepsOrder) {
    EXPECT_EQ(GroupManager::Instance, manager);
    SceneObject* a = engine->CreateObject("a");
    SceneObject* b = engine->CreateObject("b");
    manager->AddToGroup(2, a);
    manager->AddToGroup(0, b);
    // The object is now listed in both groups but still has a single GroupIdentity, whose ID goes
    // from 0 to 2: the latest registration wins.
    manager->AddToGroup(2, b);  // stays in group 0 as well
    ASSERT_NE(a->GetComponent<GroupIdentity>(), nullptr);
    EXPECT_EQ(a->GetComponent<GroupIdentity>()->ID, 2);
    EXPECT_EQ(b->GetComponents<GroupIdentity>().size(), 1u);
    EXPECT_EQ(b->GetComponent<GroupIdentity>()->ID, 2);
    // The ids come in the order they were first used, not sorted, and the second use of 2 adds no
    // entry.
    EXPECT_EQ(manager->GetGroupIDs(), (std::vector<int>{2, 0}));
    EXPECT_EQ(manager->GetGroup(2).size(), 2u);
    EXPECT_EQ(manager->GetGroup(0).size(), 1u);
    EXPECT_TRUE(manager->GetGroup(7).empty());
    EXPECT_EQ(manager->GetGroupIDs().size(), 2u);  // asking did not register 7
}

TEST_F(Groups, GetGroupDropsDestroyedMembersButKeepsTheId) {
    SceneObject* a = engine->CreateObject("a");
    SceneObject* b = engine->CreateObject("b");
    manager->AddToGroup(1, a);
    manager->AddToGroup(1, b);
    Destroy(a);
    // Destroy is followed by a frame that carries it out, while DestroyNow below needs none.
    // GetGroup must leave out the dead member in both cases.
    engine->Frame(1.0f / 60.0f);
    auto& live = manager->GetGroup(1);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].Get(), b);
    DestroyNow(b);
    EXPECT_TRUE(manager->GetGroup(1).empty());
    EXPECT_EQ(manager->GetGroupIDs(), (std::vector<int>{1}));
}

// Groups 0, 1 and 2 keep only red, green or blue. Other ids, negative ones included, get white,
// which changes nothing when multiplied.
TEST(GroupTints, FactorsByGroup) {
    struct Case {
        int id;
        Color factor;
    } cases[] = {{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}, {2, {0, 0, 1, 1}}, {3, {1, 1, 1, 1}}, {-1, {1, 1, 1, 1}}};
    for (auto& c : cases) EXPECT_EQ(ColorByGroup::Factors(c.id), c.factor) << c.id;
}
}  // namespace

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"

namespace {
class GroupColours : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RegisterRenderAssets(engine->Assets());
        manager = engine->CreateObject("GameController")->AddComponent<GroupManager>();
    }
    // A body whose one material starts a known colour.
    SceneObject* Body(Color start) {
        SceneObject* o = engine->CreateObject("npc");
        auto* r = o->AddComponent<MeshRenderer>();
        Material m("lit");
        m.SetMainColor(start);
        r->SetMaterials({&m});
        auto* tint = o->AddComponent<ColorByGroup>();
        tint->colorByGroup = r;
        return o;
    }
    Color ColourOf(SceneObject* o) { return o->GetComponent<MeshRenderer>()->SharedMaterial()->MainColor(); }
    GroupManager* manager = nullptr;
};

TEST_F(GroupColours, TintsMultiplyAndCompound) {
    SceneObject* a = Body({0.8f, 0.6f, 0.4f, 1});
    // The factor for group 0 is (1, 0, 0), so 0.8, 0.6, 0.4 becomes 0.8, 0, 0. A later tint
    // multiplies this result and not the starting colour, which is why green then leaves black.
    manager->AddToGroup(0, a);
    EXPECT_EQ(ColourOf(a), Color(0.8f, 0, 0, 1));
    manager->AddToGroup(0, a);  // the same group again changes nothing
    EXPECT_EQ(ColourOf(a), Color(0.8f, 0, 0, 1));
    manager->AddToGroup(1, a);  // red, then green: black
    EXPECT_EQ(ColourOf(a), Color(0, 0, 0, 1));

    SceneObject* b = Body({0.5f, 0.5f, 0.5f, 1});
    manager->AddToGroup(3, b);  // no tint for group 3 and above
    EXPECT_EQ(ColourOf(b), Color(0.5f, 0.5f, 0.5f, 1));
    // Only this object's own copy changed: a fresh body keeps its colour.
    SceneObject* c = Body({0.5f, 0.5f, 0.5f, 1});
    engine->Frame(1.0f / 60.0f);  // the start hook of an unregistered body tints nothing
    EXPECT_EQ(ColourOf(c), Color(0.5f, 0.5f, 0.5f, 1));
}
}  // namespace
