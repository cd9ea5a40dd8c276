// Syringes in the level: injecting one into the player (the hand, the
// flash, the effect and the dropped empty syringe on their timings, a second
// injection while one runs, doses that compound, the camera following a
// grown player) and taking one as a syringe gun.
#include "health/PlayerHealth.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "platform/ui/GroupOpacity.h"
#include "player/InteractiveWeapon.h"
#include "player/MoveBehaviour.h"
#include "player/ShootBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "spawner/SpawnerItem.h"
#include "support/PlayedLevel.h"
#include "syringes/SyringeGun.h"

namespace {
class Injection : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Play();
        player = engine->FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        move = player->GetComponent<MoveBehaviour>();
        ASSERT_NE(move, nullptr);
    }
    ObjectData* Entry(const std::string& name) {
        for (auto& e : spawner->syringeObjects)
            if (e && e->Name == name) return e.Get();
        ADD_FAILURE() << "no syringe " << name;
        return nullptr;
    }
    // The slot of a syringe in the open syringe category.
    SpawnerItem* Slot(const std::string& name) {
        if (spawner->OpenCategory() != ObjectSpawner::MenuCategory::syringes) {
            spawner->SetObjectSpawnerGroupState(true);
            spawner->OpenSyringeCategory();
            Frames(1);
        }
        for (auto& s : spawner->itemsSlots)
            if (s && s->currentObject && s->currentObject->Name == name) return s.Get();
        ADD_FAILURE() << "no slot " << name;
        return nullptr;
    }
    void GiveUses(const std::string& name, int count) {
        spawner->currentSave.purchasedList->push_back({name, count});
        spawner->UpdateObjectInMenu();
    }
    int UsesLeft(const std::string& name) {
        SaveObjectJSON r = spawner->currentSave.GetPurchaseByName(name);
        return r.name.empty() ? -1 : r.count;
    }
    float FlashAlpha() {
        SceneObject* flash = engine->Find("SyringeFlash");
        return flash ? flash->GetComponent<GroupOpacity>()->alpha : -1;
    }
    int DroppedSyringes() {
        int n = 0;
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i) {
            SceneObject* o = engine->ActiveScene().Root(i);
            if (!o->IsDestroying() && o->name == "Syringe" && o->GetComponent<PhysicsBody>()) ++n;
        }
        return n;
    }
    float Scale() const { return player->GetTransform().LocalScale().x; }
    SceneObject* player = nullptr;
    MoveBehaviour* move = nullptr;
};

TEST_F(Injection, TheHandTheFlashTheEffectAndTheEmptySyringeComeInTurn) {
    SceneObject* hand = spawner->syringeObject.Get();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->ActiveSelf()) << "hidden at rest";
    SpawnerItem* slot = Slot("Grow Syringe");
    const float start = Time::GameTime();
    slot->UseSyringe();
    EXPECT_FALSE(spawner->IsMenuOpen());
    // (frames of 1/60 s from the choice) what shows, and the player's size.
    struct Step {
        int frames;
        bool handShown;
        float scale;
        bool flashOn;
        int dropped;
    };
    const Step steps[] = {
        {15, false, 1, false, 0},   // 0.25 s
        {12, false, 1, true, 0},    // 0.45 s: the flash fading in, the hand not yet
        {6, true, 1, true, 0},      // 0.55 s: the syringe in the hand
        {39, true, 1, false, 0},    // 1.2 s: the flash is over
        {15, true, 1, false, 0},    // 1.45 s: still no dose
        {6, false, 2, false, 1},    // 1.55 s: the dose; the empty syringe falls
        {114, false, 2, false, 1},  // 3.45 s: it lies there
        {9, false, 2, false, 0},    // 3.6 s: gone two seconds after
    };
    for (const Step& s : steps) {
        Frames(s.frames);
        SCOPED_TRACE(testing::Message() << "at " << Time::GameTime() - start << " s");
        EXPECT_EQ(hand->ActiveSelf(), s.handShown);
        EXPECT_FLOAT_EQ(Scale(), s.scale);
        EXPECT_EQ(FlashAlpha() > 0.05f, s.flashOn) << FlashAlpha();
        EXPECT_EQ(DroppedSyringes(), s.dropped);
    }
    EXPECT_FALSE(spawner->injectCor);
    EXPECT_FALSE(spawner->SyringeCoroutine);
}

TEST_F(Injection, ASecondChoiceWhileInjectingIsIgnoredButStillTakesAUse) {
    const float jump = move->jumpHeight;
    GiveUses("Jump Syringe", 3);
    Slot("Jump Syringe")->UseSyringe();
    Frames(30);
    Slot("Jump Syringe")->UseSyringe();
    EXPECT_EQ(UsesLeft("Jump Syringe"), 1) << "both choices took a use";
    Frames(120);
    EXPECT_NEAR(move->jumpHeight, jump * 1.6f, 1e-4f) << "only the first injection happened";
    // Once the first is over, the next one counts, and doses compound.
    Slot("Jump Syringe")->UseSyringe();
    Frames(100);
    EXPECT_NEAR(move->jumpHeight, jump * 1.6f * 1.6f, 1e-4f);
    EXPECT_EQ(UsesLeft("Jump Syringe"), -1) << "the last use took the record";
}

TEST_F(Injection, SpeedDosesCompoundAndHealingReachesThePlayersHealth) {
    for (int i = 0; i < 2; ++i) {
        Slot("Speed Syringe")->UseSyringe();
        Frames(100);
    }
    EXPECT_FLOAT_EQ(move->speedMultiplier, 4);
    auto* health = player->GetComponent<PlayerHealth>();
    health->health = 20;
    Slot("Heal Syringe")->UseSyringe();
    Frames(100);
    EXPECT_FLOAT_EQ(health->health, 70);
}

TEST_F(Injection, AGrowDoseDoublesThePlayerAndTheCameraOffsetsWithIt) {
    ThirdPersonOrbitCam* cam = ThirdPersonOrbitCam::instance;
    ASSERT_NE(cam, nullptr);
    const Vector3 pivot = cam->pivotOffset, offset = cam->camOffset;
    for (float dose : {2.0f, 4.0f}) {
        SCOPED_TRACE(dose);
        Slot("Grow Syringe")->UseSyringe();
        Frames(100);
        EXPECT_FLOAT_EQ(Scale(), dose);
        EXPECT_EQ(cam->pivotOffset, pivot * dose);
        EXPECT_EQ(cam->camOffset, offset * dose);
        EXPECT_FLOAT_EQ(cam->targetOffsetMultiplier, dose);
        // The targets snap to the new offsets, so the eased camera follows.
        EXPECT_EQ(cam->targetPivotOffset, cam->pivotOffset);
        EXPECT_EQ(cam->targetCamOffset, cam->camOffset);
        EXPECT_FALSE(cam->isCustomOffset);
    }
}

TEST_F(Injection, ACountedSyringeTakenAsAGunMovesItsUsesIntoTheMagazine) {
    GiveUses("Jump Syringe", 3);
    Slot("Jump Syringe")->SelectAsGun();
    Frames(2);
    auto* shoot = player->GetComponent<ShootBehaviour>();
    InteractiveWeapon* gun = shoot->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr) << "the player holds the gun";
    EXPECT_EQ(gun->mode, InteractiveWeapon::WeaponMode::SYRINGE);
    EXPECT_EQ(gun->mag, 3);
    EXPECT_EQ(gun->fullMag, 3);
    EXPECT_EQ(gun->totalBullets, 0);
    EXPECT_EQ(gun->maxBullets, 3);
    EXPECT_EQ(UsesLeft("Jump Syringe"), -1) << "the record is gone";
    EXPECT_EQ(gun->GetComponent<SyringeGun>()->syringeData, Entry("Jump Syringe"));
    EXPECT_FALSE(spawner->IsMenuOpen());
}

TEST_F(Injection, AnUncountedSyringeGunKeepsItsOwnLoad) {
    Slot("Shrink Syringe")->SelectAsGun();
    Frames(2);
    InteractiveWeapon* gun = player->GetComponent<ShootBehaviour>()->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr);
    auto* own = spawner->syringeGunTemplate->Root().GetComponent<InteractiveWeapon>();
    EXPECT_EQ(gun->mag, own->mag);
    EXPECT_EQ(gun->totalBullets, own->totalBullets);
    EXPECT_EQ(gun->GetComponent<SyringeGun>()->syringeData, Entry("Shrink Syringe"));
}
}  // namespace
