/*
 * Checks how a hit reaches health components and what it leaves as the kill reason. A DamageInfo
 * enters through HitCallback, called directly or by an upward message, which sets the reason from
 * the origin and hands the damage on to TakeDamage. A counting subclass records what arrives
 * there, while the plain base class shows that a hit without an override changes nothing.
 */
#include "health/HealthManager.h"
#include "support/GameFixture.h"

namespace {
// Counts the hits it takes, as a concrete receiver would.
class CountingHealth : public HealthManager {
public:
    int hits = 0;
    float total = 0;
    void TakeDamage(Vector3, Vector3, float damage, Collider*, SceneObject*) override {
        ++hits;
        total += damage;
    }
};

class Health : public GameFixture {};

TEST_F(Health, StartsWithKillReasonNoneAndAlive) {
    auto* h = engine->CreateObject("crate")->AddComponent<CountingHealth>();
    EXPECT_EQ(h->KillReason(), "none");
    EXPECT_FALSE(h->dead);
}

TEST_F(Health, MessageWithoutOriginLeavesTheTextNull) {
    auto* h = engine->CreateObject("crate")->AddComponent<CountingHealth>();
    h->Owner().SendMessageUpwards("HitCallback",
                                  HealthManager::DamageInfo({0, 0, 0}, {0, 1, 0}, 50, nullptr, nullptr));
    // This is the text "null", distinct from the "none" of an object that was never hit.
    EXPECT_EQ(h->KillReason(), "null");
    EXPECT_EQ(h->hits, 1);
    EXPECT_EQ(h->total, 50);
}

TEST_F(Health, MessageWithALiveOriginNamesIt) {
    auto* h = engine->CreateObject("target")->AddComponent<CountingHealth>();
    SceneObject* shooter = engine->CreateObject("Soldier 3");
    h->HitCallback(HealthManager::DamageInfo({}, {}, 5, nullptr, shooter));
    EXPECT_EQ(h->KillReason(), "Soldier 3");
    // An origin destroyed before the hit lands counts as none.
    Ref<SceneObject> gone(engine->CreateObject("gone"));
    HealthManager::DamageInfo info({}, {}, 5, nullptr, gone);
    DestroyNow(gone.Get());
    h->HitCallback(info);
    // The reason must be overwritten: "Soldier 3" from the first hit may not linger when the next
    // has no living origin.
    EXPECT_EQ(h->KillReason(), "null");
}

TEST_F(Health, UpwardMessageReachesTheObjectAndEachAncestorWithHealth) {
    SceneObject* root = engine->CreateObject("npc");
    SceneObject* arm = engine->CreateObject("arm", root);
    SceneObject* hand = engine->CreateObject("hand", arm);
    auto* rootHealth = root->AddComponent<CountingHealth>();
    auto* armHealth = arm->AddComponent<CountingHealth>();
    // The hand has no health of its own, so the message climbs past it. It does not stop at the
    // arm either: arm and root both take the hit.
    hand->SendMessageUpwards("HitCallback", HealthManager::DamageInfo({}, {}, 10, nullptr, nullptr));
    EXPECT_EQ(rootHealth->hits, 1);
    EXPECT_EQ(armHealth->hits, 1);
    // A message to something without health is dropped silently.
    engine->CreateObject("wall")->SendMessageUpwards("HitCallback", HealthManager::DamageInfo({}, {}, 10, nullptr, nullptr));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The lookup, unlike the message, ends at the nearest health above the hand, so it gives the
    // arm's and not the root's.
    EXPECT_EQ(HealthManager::FindOn(hand), armHealth);
    EXPECT_EQ(HealthManager::FindOn(engine->CreateObject("loose")), nullptr);
}

TEST_F(Health, BaseClassIgnoresHitsAndHeals) {
    auto* h = engine->CreateObject("x")->AddComponent<HealthManager>();
    h->Heal(20);
    h->TakeDamage({}, {}, 20, nullptr, nullptr);
    EXPECT_FALSE(h->dead);
    EXPECT_EQ(h->KillReason(), "none");
    h->SendKillReason("Hammer");
    EXPECT_EQ(h->KillReason(), "Hammer");
}
}  // namespace
