// What the "Who would win?" panel reads from the level: each group's living
// NPCs by catalogue kind (real NPC copies, mixed kinds), the dead and the
// removed left out, the props that stand, and what one fight cannot hold.
#include "odds/WhoWouldWinRoster.h"
#include "PanelRig.h"
#include "platform/scene/Template.h"
#include "spawner/ObjectForSpawn.h"

namespace {
class WhoWouldWinRosterTest : public PanelRig {
protected:
    // A real copy of a catalogue template, spawned as the spawner leaves it.
    SceneObject* Copy(const std::string& templateId, Vector3 at, int group = -1) {
        SceneObject* o = Instantiate(engine->Assets().Load<Template>(templateId), at, Quaternion::identity());
        EXPECT_NE(o, nullptr) << templateId;
        if (o && group >= 0) GroupManager::Instance->AddToGroup(group, o);
        return o;
    }
    static std::vector<std::string> Texts(const WhoWouldWinRoster& r) {
        std::vector<std::string> out;
        for (const WhoWouldWinSide& s : r.sides) out.push_back(s.Text());
        return out;
    }
};

TEST_F(WhoWouldWinRosterTest, EachGroupCountsItsLivingNpcsByKindAndTheDeadAndRemovedStayOut) {
    // Far apart, so nobody fights while the frames run.
    Copy("templates/npc/rifleman", {-30, 0.1f, 30}, 1);
    Copy("templates/npc/brawler", {-28, 0.1f, 30}, 1);
    Copy("templates/npc/rifleman", {-26, 0.1f, 30}, 1);
    SceneObject* fallen = Copy("templates/npc/pistol_fighter", {30, 0.1f, 30}, 0);
    Copy("templates/npc/pistol_fighter", {32, 0.1f, 30}, 0);
    SceneObject* removed = Copy("templates/npc/brawler", {30, 0.1f, -30}, 2);
    Frames(2);
    WhoWouldWinRoster r = ReadWhoWouldWinRoster();
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"RED: 2 Pistol Fighter", "GREEN: 2 Rifleman, 1 Brawler",
                                                  "BLUE: 1 Brawler"}));
    ASSERT_EQ(r.sides.size(), 3u);
    EXPECT_EQ(r.sides[1].Count(), 3);

    fallen->GetComponent<EnemyAI::EnemyHealth>()->TakeDamage({30, 1, 30}, {0, 0, 1}, 1000, nullptr, nullptr);
    Destroy(removed);
    Frames(1);
    r = ReadWhoWouldWinRoster();
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"RED: 1 Pistol Fighter", "GREEN: 2 Rifleman, 1 Brawler"}))
        << "the dead body still lies there, the removed one is gone";
    EXPECT_TRUE(r.CanFight());
    const OddsSpec spec = r.ToSpec(45);
    ASSERT_EQ(spec.groups.size(), 2u);
    EXPECT_EQ(spec.groups[0].group, 0);
    EXPECT_EQ(spec.groups[1].group, 1);
    EXPECT_EQ(spec.groups[1].Count(), 3);
    EXPECT_EQ(spec.seconds, 45);
}

TEST_F(WhoWouldWinRosterTest, FewerThanTwoGroupsWithLivingNpcsCannotFight) {
    EXPECT_FALSE(ReadWhoWouldWinRoster().CanFight()) << "an empty level";
    Npc("Rifleman", 0);
    Npc("Brawler", 0);
    EXPECT_FALSE(ReadWhoWouldWinRoster().CanFight()) << "one group";
    SceneObject* lone = Npc("Brawler", 4);
    WhoWouldWinRoster r = ReadWhoWouldWinRoster();
    EXPECT_TRUE(r.CanFight());
    EXPECT_EQ(r.sides[1].name, "GROUP 4") << "past the selector's names";
    lone->GetComponent<EnemyAI::EnemyHealth>()->dead = true;
    EXPECT_FALSE(ReadWhoWouldWinRoster().CanFight()) << "a group of the dead";
    // A group that only holds props does not fight either.
    Copy("templates/props/wooden_crate", {0, 0.5f, 20}, 1);
    EXPECT_FALSE(ReadWhoWouldWinRoster().CanFight());
}

TEST_F(WhoWouldWinRosterTest, CataloguePropsStandInTheFightOtherThingsDoNot) {
    Npc("Rifleman", 0);
    Npc("Brawler", 1);
    SceneObject* crate = Copy("templates/props/wooden_crate", {4, 0.5f, 20});
    Copy("templates/props/red_barrel", {6, 0.6f, 20}, 0);  // a grouped prop is a prop all the same
    SceneObject* hidden = Copy("templates/props/ball", {8, 0.5f, 20});
    hidden->SetActive(false);
    Frames(1);
    WhoWouldWinRoster r = ReadWhoWouldWinRoster();
    ASSERT_EQ(r.props.size(), 2u);
    EXPECT_EQ(r.props[0].templateId, "templates/props/wooden_crate");
    EXPECT_LT(Vector3::Distance(r.props[0].at, crate->GetTransform().Position()), 1e-3f);
    EXPECT_EQ(r.props[1].templateId, "templates/props/red_barrel");
    for (const OddsProp& p : r.props) EXPECT_NE(p.templateId.find("templates/props/"), std::string::npos);
    // The spawner's see-through copy is never one of them.
    ASSERT_NE(spawner->previewObject.Get(), nullptr);
    EXPECT_EQ(r.ToSpec(60).props.size(), 2u);
}

TEST_F(WhoWouldWinRosterTest, WhatOneFightCannotHoldIsLeftOutAndSaidSo) {
    Npc("Stranger", 0);  // no catalogue NPC makes copies of this name
    Npc("Rifleman", 1);
    WhoWouldWinRoster r = ReadWhoWouldWinRoster();
    EXPECT_EQ(r.leftOut, 1);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"GREEN: 1 Rifleman"}));
    for (int i = 0; i < kOddsMaxFighters; ++i) Npc(i % 2 ? "Brawler" : "Rifleman", 2);
    r = ReadWhoWouldWinRoster();
    EXPECT_FALSE(r.trimmed) << "a full group is not more than a fight holds";
    Npc("Brawler", 2);
    r = ReadWhoWouldWinRoster();
    EXPECT_TRUE(r.trimmed);
    ASSERT_EQ(r.sides.size(), 2u);
    EXPECT_EQ(r.sides[1].Count(), kOddsMaxFighters);
    std::string error;
    OddsSpec parsed;
    EXPECT_TRUE(OddsSpec::Parse(r.ToSpec(60).ToJson(), parsed, error)) << error;
}
}  // namespace
