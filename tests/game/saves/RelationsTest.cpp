// Group relations: which groups the once-a-second enemy draw may take, the
// grudge a neutral earns by attacking, and allies passing an attack on.
#include <set>
#include <string>
#include <vector>

#include "ai/EnemyChoice.h"
#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/decisions/AlertManagement.h"
#include "platform/scene/Random.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {
// Puts NPCs and plain objects into numbered groups, sets how the groups stand to each other and
// checks whom ChooseEnemy picks, who earns a grudge and who is alerted. A draw leaves its result
// in the NPC's aimTarget, which most checks read. The relations are reached through static calls
// and shared by the whole test, so a loop over cases has to clear them itself. NPCs get a
// controller through Npc, while Members adds bare objects that serve as targets.
class Relations : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        gc = engine->CreateObject("GameController");
        gc->SetTag("GameController");
        groups = gc->AddComponent<GroupManager>();
        // The asset store takes ownership of both states; the fixture keeps plain pointers to
        // them.
        state = static_cast<State*>(engine->Assets().Add("test/s", std::make_unique<State>()));
        remain = static_cast<State*>(engine->Assets().Add("test/remain", std::make_unique<State>()));
        // A fixed seed makes the random draws the same from run to run.
        Random::InitState(77);
    }
    StateController* Npc(int group, Vector3 at = {}) {
        SceneObject* o = engine->CreateObject("Npc" + std::to_string(group));
        // The object is inactive while the states and the way point are filled in, so the
        // controller is complete when it is activated.
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        auto* c = o->AddComponent<StateController>();
        c->currentState = state;
        c->remainState = remain;
        c->patrolWayPoints = {at};
        o->SetActive(true);
        groups->AddToGroup(group, o);
        return c;
    }
    void Members(int group, int count) {
        for (int i = 0; i < count; ++i) groups->AddToGroup(group, engine->CreateObject("M" + std::to_string(group)));
    }
    // The groups `npc` drew its enemy from over many draws (-1: no enemy).
    std::set<int> DrawnGroups(StateController& npc, int draws = 200) {
        // A single draw shows one possible pick. Repeating it and collecting the group numbers
        // shows which groups can be picked at all.
        std::set<int> seen;
        for (int i = 0; i < draws; ++i) {
            ChooseEnemy(npc);
            SceneObject* t = npc.aimTarget.Get();
            seen.insert(t ? t->GetComponent<GroupIdentity>()->ID : -1);
        }
        return seen;
    }
    SceneObject* gc = nullptr;
    GroupManager* groups = nullptr;
    State* state = nullptr;
    State* remain = nullptr;
};

TEST_F(Relations, TheDrawTakesOnlyHostileGroups) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, Relation>> towardsZero;  // relation of group 0 to others
        std::set<int> drawn;
    };
    const Case cases[] = {
        {"all hostile", {}, {1, 2}},
        {"allied with 1", {{1, Relation::Allied}}, {2}},
        {"neutral to 1", {{1, Relation::Neutral}}, {2}},
        {"allied with 1, neutral to 2", {{1, Relation::Allied}, {2, Relation::Neutral}}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The relations of the previous case must go, but its objects stay in their groups. That
        // does no harm, since the result is compared by group number and not by object.
        GroupRelations::Clear();
        for (auto [g, r] : c.towardsZero) ASSERT_TRUE(GroupRelations::Set(0, g, r));
        StateController* npc = Npc(0);
        Members(1, 3);
        Members(2, 3);
        EXPECT_EQ(DrawnGroups(*npc), c.drawn);
    }
}

TEST_F(Relations, AnEnemyThatBecomesAnAllyIsLetGoAtTheNextDraw) {
    StateController* npc = Npc(0);
    Members(1, 2);
    ASSERT_TRUE(ChooseEnemy(*npc));
    ASSERT_NE(npc->aimTarget.Get(), nullptr);
    // The pair is given the other way round from the NPC's view, which works because relations are
    // symmetric.
    GroupRelations::Set(1, 0, Relation::Allied);
    // The draw has to drop the target it already had, and not merely fail to find a new one.
    EXPECT_FALSE(ChooseEnemy(*npc));
    EXPECT_EQ(npc->aimTarget.Get(), nullptr) << "an ally is never kept as the enemy";
}

TEST_F(Relations, ANeutralIsDrawnOnlyAfterItAttacks) {
    GroupRelations::Set(0, 1, Relation::Neutral);
    StateController* npc = Npc(0);
    StateController* neutral = Npc(1);
    Members(1, 2);
    EXPECT_EQ(DrawnGroups(*npc), std::set<int>{-1});
    // The neutral never draws the NPC either, until the NPC attacks it.
    EXPECT_EQ(DrawnGroups(*neutral), std::set<int>{-1});

    // The victim comes first and the attacker second. The return value tells whether a new grudge
    // was made, so repeating the same attack gives false.
    EXPECT_TRUE(GroupRelations::NoteAttack(npc->Owner(), &neutral->Owner()));
    EXPECT_FALSE(GroupRelations::NoteAttack(npc->Owner(), &neutral->Owner())) << "one grudge per pair";
    // The set has no -1 in it, so once the grudge exists, none of the 200 draws comes back empty.
    EXPECT_EQ(DrawnGroups(*npc), std::set<int>{1});
    EXPECT_EQ(DrawnGroups(*neutral), std::set<int>{-1}) << "the grudge is the victim's alone";
}

TEST_F(Relations, AttacksThatEarnNoGrudge) {
    StateController* npc = Npc(0);
    StateController* friendOf = Npc(0);
    StateController* ally = Npc(1);
    StateController* hostile = Npc(2);
    // This object is not added to a group, so there is no relation to look up for it.
    SceneObject* stranger = engine->CreateObject("Unregistered");
    GroupRelations::Set(0, 1, Relation::Allied);
    struct Case {
        const char* what;
        SceneObject* attacker;
    } cases[] = {{"own group", &friendOf->Owner()}, {"an ally", &ally->Owner()},
                 {"a hostile", &hostile->Owner()},  {"no group", stranger},
                 {"nobody", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(GroupRelations::NoteAttack(npc->Owner(), c.attacker));
    }
    EXPECT_FALSE(GroupRelations::HoldsGrudge(npc->Owner(), 1));
}

TEST_F(Relations, AHitFromANeutralTurnsTheVictimOnTheAttacker) {
    GroupRelations::Set(0, 1, Relation::Neutral);
    StateController* npc = Npc(0);
    auto* health = npc->Owner().AddComponent<EnemyHealth>();
    StateController* neutral = Npc(1);
    health->TakeDamage({}, {}, 5, nullptr, &neutral->Owner());
    EXPECT_TRUE(GroupRelations::HoldsGrudge(npc->Owner(), 1));
    // Neither a draw nor a frame has run since the hit, so the target was set while the damage was
    // being taken. It is the attacker itself, not just someone from its group.
    EXPECT_EQ(npc->aimTarget.Get(), &neutral->Owner()) << "it fights back at once";
}

TEST_F(Relations, PairsAreSymmetricAndRefuseNonsense) {
    EXPECT_TRUE(GroupRelations::AllHostile());
    EXPECT_TRUE(GroupRelations::Set(2, 0, Relation::Allied));
    EXPECT_EQ(GroupRelations::Get(0, 2), Relation::Allied);
    // A group has no relation to itself and negative numbers are not groups, so both calls are
    // refused.
    EXPECT_FALSE(GroupRelations::Set(1, 1, Relation::Neutral));
    EXPECT_FALSE(GroupRelations::Set(-1, 1, Relation::Neutral));
    EXPECT_TRUE(GroupRelations::Set(0, 2, Relation::Hostile));
    EXPECT_TRUE(GroupRelations::AllHostile()) << "setting a pair back to hostile restores the default table";
}

TEST_F(Relations, TheDefaultTableDrawsExactlyAsWithoutRelations) {
    StateController* npc = Npc(0);
    Members(1, 4);
    Members(2, 7);
    auto sequence = [&] {
        // Reseeding at the start of a run makes two runs comparable.
        Random::InitState(5);
        std::vector<SceneObject*> seen;
        for (int i = 0; i < 100; ++i) {
            ChooseEnemy(*npc);
            // The objects themselves are recorded, not their groups, so even one extra random
            // number used in a draw would shift the sequence and show.
            seen.push_back(npc->aimTarget.Get());
        }
        return seen;
    };
    const std::vector<SceneObject*> untouched = sequence();
    // Setting a pair and then setting it back must leave nothing behind that changes the draws.
    GroupRelations::Set(0, 1, Relation::Neutral);
    GroupRelations::Set(0, 1, Relation::Hostile);
    EXPECT_EQ(sequence(), untouched);
}

TEST_F(Relations, AlliesNearAHurtNpcAreAlerted) {
    auto* alerts = gc->AddComponent<AlertManagement>();
    alerts->alertRadius = 20;
    GroupRelations::Set(0, 1, Relation::Allied);
    StateController* hurt = Npc(0, {0, 0, 0});
    StateController* nearAlly = Npc(1, {10, 0, 0});
    StateController* farAlly = Npc(1, {30, 0, 0});
    StateController* nearEnemy = Npc(2, {5, 0, 0});
    // Everyone is first aimed at the hurt NPC; the next two lines then give the allies the enemy
    // as their target, so just the enemy keeps aiming at it.
    for (StateController* c : {nearAlly, farAlly, nearEnemy}) c->aimTarget = &hurt->Owner();
    nearAlly->aimTarget = &nearEnemy->Owner();
    farAlly->aimTarget = &nearEnemy->Owner();
    // With a radius of 20 the ally at 10 is reached and the one at 30 is not. The enemy at 5 is
    // the closest, so it is left out for its relation and not its distance.
    AlertManagement::AlertAllies(*hurt, {3, 0, 3});
    EXPECT_TRUE(nearAlly->variables.hearAlert);
    // The point passed to AlertAllies arrives as the ally's personal target, which tells it where
    // to go or look.
    EXPECT_EQ(nearAlly->personalTarget, Vector3(3, 0, 3));
    EXPECT_FALSE(farAlly->variables.hearAlert) << "beyond the alert radius";
    EXPECT_FALSE(nearEnemy->variables.hearAlert) << "only allies are told";
}
}  // namespace
