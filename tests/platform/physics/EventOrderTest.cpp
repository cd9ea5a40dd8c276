// Contact events come in one order whatever ids their colliders got: a
// world built after other objects came and went (so every id is larger)
// hears its stays and ends in the same order as one built first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace {

class EventOrder : public PhysicsFixture {
protected:
    // The ground hears a row of boxes land, rest and be lifted away; `idsTaken`
    // objects are made and removed between some of them, so their ids differ
    // by other amounts.
    std::vector<std::string> Heard(int idsTaken) {
        engine.reset();
        ResetProcessState();
        SetUp();
        auto* ears = ground->AddComponent<EventLog>();
        std::vector<PhysicsBody*> boxes;
        for (int i = 0; i < 12; ++i) {
            // Objects made in between (a window's own, say) take ids between the boxes'.
            if (i % 4 == 1)
                for (int k = 0; k < idsTaken; ++k) engine->DestroyNow(engine->CreateObject("filler"));
            boxes.push_back(DynamicBox("box" + std::to_string(i), {static_cast<float>(i) * 1.5f - 9, 0.6f, 0}));
        }
        Step(10);
        for (PhysicsBody* b : boxes) {
            b->SetKinematic(true);
            b->GetTransform().SetPosition(b->GetTransform().Position() + Vector3(0, 5, 0));
        }
        Step(3);
        std::vector<std::string> heard;
        for (auto& e : ears->entries)
            if (e.kind != "CollisionBegin") heard.push_back(e.kind + " " + e.other);
        return heard;
    }
};

TEST_F(EventOrder, StaysAndEndsFollowTheCollidersNotTheirIdsHashing) {
    const std::vector<std::string> first = Heard(0);
    ASSERT_GT(first.size(), 24u);
    int ends = 0;
    for (auto& h : first) ends += h.rfind("CollisionEnd", 0) == 0;
    EXPECT_EQ(ends, 12);
    for (int taken : {1, 7, 64, 1000}) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(Heard(taken), first);
    }
}

}  // namespace
