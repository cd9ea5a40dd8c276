// The player's inventory: taking weapons by type, replacing one of the same
// type, the pick-up zone and control, dropping, cycling the slots, the HUD's
// slot tap, the crosshair, and the ammunition counts.
#include <tuple>

#include "WeaponWorld.h"
#include "platform/anim/AnimationController.h"
#include "platform/physics/SphereCollider.h"
#include "player/AimBehaviour.h"

namespace {
class Inventory : public WeaponWorld {};

TEST_F(Inventory, WeaponsGoToTheSlotOfTheirTypeAndReplaceOnlyTheirOwnType) {
    InteractiveWeapon* pistol = Held("pistol");
    ASSERT_TRUE(pistol);
    EXPECT_EQ(shoot->GetActiveWeapon(), 1);
    EXPECT_EQ(shoot->WeaponIn(1), pistol);
    InteractiveWeapon* rifle = Held("burst_rifle");
    EXPECT_EQ(shoot->GetActiveWeapon(), 2);
    EXPECT_EQ(shoot->WeaponIn(2), rifle);
    EXPECT_FALSE(pistol->Owner().ActiveSelf()) << "only the active slot's weapon is shown";

    shoot->SelectWeapon(1);
    const Vector3 handPos = pistol->GetTransform().Position();
    InteractiveWeapon* smg = Held("smg");
    EXPECT_EQ(shoot->WeaponIn(1), smg) << "a short weapon replaces the short one";
    EXPECT_EQ(shoot->WeaponIn(2), rifle) << "the long slot is untouched";
    EXPECT_EQ(shoot->GetActiveWeapon(), 1);
    EXPECT_TRUE(smg->Owner().ActiveSelf());

    // The old weapon is back in the world, one unit above where it was held.
    EXPECT_EQ(pistol->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(pistol->Owner().ActiveSelf());
    EXPECT_NEAR(Vector3::Distance(pistol->GetTransform().Position(), handPos + Vector3::up()), 0, 1e-4f);
    EXPECT_FALSE(pistol->rbody->IsKinematic()) << "it falls";
    EXPECT_TRUE(pistol->col->Enabled());
    EXPECT_TRUE(pistol->interactiveRadius) << "it can be picked up again";
    // The held ones are kinematic, without box or zone.
    EXPECT_TRUE(smg->rbody->IsKinematic());
    EXPECT_FALSE(smg->col->Enabled());
    EXPECT_FALSE(smg->interactiveRadius);
}

TEST_F(Inventory, CreationNamesTheWeaponCorrectsItsTypeAndLogsWhatIsMissing) {
    InteractiveWeapon* pistol = Weapon("pistol");
    ASSERT_TRUE(pistol);
    EXPECT_EQ(pistol->Owner().name, "Pistol");
    EXPECT_EQ(pistol->Owner().Layer(), 2) << "weapons stay out of the shots' way";
    EXPECT_EQ(pistol->fullMag, 12);
    EXPECT_EQ(pistol->maxBullets, 48);
    ASSERT_TRUE(pistol->interactiveRadius);
    EXPECT_TRUE(pistol->interactiveRadius->IsTrigger());

    EXPECT_FALSE(log.Contains("ScreenHUD"));

    // A weapon put together without type or muzzle, in a level without "ScreenHUD".
    DestroyNow(screenHud);
    SceneObject* bare = engine->CreateObject("Bare");
    bare->SetActive(false);
    bare->AddComponent<BoxCollider>();
    auto* w = bare->AddComponent<InteractiveWeapon>();
    w->label = "Stick";
    bare->SetActive(true);
    EXPECT_EQ(w->type, InteractiveWeapon::WeaponType::SHORT);
    EXPECT_TRUE(log.Contains("Set correct weapon slot ( 1 - small/ 2- big)"));
    EXPECT_TRUE(log.Contains("Stick muzzle is not present. Create a game object named 'muzzle' as a child of this game object"));
    EXPECT_TRUE(log.Contains("No ScreenHUD canvas found. Create ScreenHUD inside the GameController"));
    w->PickUp(true);
    EXPECT_EQ(shoot->WeaponIn(1), w) << "a weapon without a muzzle can still be taken";
}

TEST_F(Inventory, TheControlPicksUpOnlyAWeaponInReach) {
    InteractiveWeapon* near = Weapon("pistol", {0, 0.3f, 0.8f});
    InteractiveWeapon* far = Weapon("burst_rifle", {0, 0.3f, 6});
    Run(0.3f);  // both land; the player stands in the pistol's zone only
    EXPECT_TRUE(near->pickable);
    EXPECT_FALSE(far->pickable);
    In().Inject(InputEvent::Key("e", true));
    engine->Frame(kFrame);
    In().Inject(InputEvent::Key("e", false));
    engine->Frame(kFrame);
    EXPECT_EQ(shoot->WeaponIn(1), near);
    EXPECT_EQ(shoot->WeaponIn(2), nullptr) << "the rifle out of reach ignored the control";
    EXPECT_FALSE(near->pickable);
    far->PickUp(false);
    EXPECT_EQ(shoot->WeaponIn(2), nullptr) << "nor does the prompt's way take it";
}

TEST_F(Inventory, DropPutsTheActiveWeaponBackAndEmptiesItsSlot) {
    InteractiveWeapon* rifle = Held("burst_rifle");
    Run(0.1f);
    In().Inject(InputEvent::Key("g", true));
    engine->Frame(kFrame);
    In().Inject(InputEvent::Key("g", false));
    engine->Frame(kFrame);
    EXPECT_EQ(shoot->GetActiveWeapon(), 0);
    EXPECT_EQ(shoot->WeaponIn(2), nullptr);
    EXPECT_EQ(rifle->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
    Run(1.5f);
    EXPECT_LT(rifle->GetTransform().Position().y, 0.5f) << "it fell to the ground";
    ASSERT_TRUE(rifle->interactiveRadius) << "with a new pick-up zone";
    // Walk up to it: it is in reach again.
    Vector3 at = rifle->GetTransform().Position();
    player->GetTransform().SetPosition({at.x, 0, at.z - 0.5f});
    Run(0.2f);
    EXPECT_TRUE(rifle->pickable);
    rifle->PickUp(false);
    EXPECT_EQ(shoot->WeaponIn(2), rifle);
}

// Which slot the cycle control leads to, from the slots filled and the active one.
TEST_F(Inventory, CyclingMovesToTheNextFilledSlotOncePerPress) {
    struct Case {
        bool shortFilled, longFilled;
        int from, to;
    };
    const Case cases[] = {
        {true, true, 1, 2},
        {true, true, 2, 0},   // from the long weapon to empty hands
        {true, true, 0, 1},
        {false, true, 0, 2},  // skipping the empty short slot
        {true, false, 1, 0},  // skipping the empty long slot
        {false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "short " << c.shortFilled << " long " << c.longFilled << " from " << c.from);
        for (int slot : {1, 2}) {
            if (InteractiveWeapon* w = shoot->WeaponIn(slot)) {
                shoot->ChangeWeapon(shoot->activeWeapon, 0);
                Destroy(&w->Owner());
                shoot->weapons[static_cast<size_t>(slot)] = nullptr;
            }
        }
        engine->Frame(kFrame);
        if (c.shortFilled) Held("pistol");
        if (c.longFilled) Held("burst_rifle");
        shoot->ChangeWeapon(shoot->activeWeapon, c.from);
        ASSERT_EQ(shoot->GetActiveWeapon(), c.from);
        In().Inject(InputEvent::Key("1", true));
        for (int i = 0; i < 5; ++i) engine->Frame(kFrame);  // held: one cycle only
        EXPECT_EQ(shoot->GetActiveWeapon(), c.to);
        In().Inject(InputEvent::Key("1", false));
        for (int i = 0; i < 3; ++i) engine->Frame(kFrame);
        EXPECT_EQ(shoot->GetActiveWeapon(), c.to);
    }
}

TEST_F(Inventory, TappingTheActiveSlotAsksForAReloadAndAnEmptySlotMovesOn) {
    Held("pistol");
    shoot->SelectWeapon(1);
    EXPECT_EQ(shoot->GetActiveWeapon(), 1);
    EXPECT_TRUE(shoot->reloadTouch);
    shoot->reloadTouch = false;
    shoot->SelectWeapon(2);  // empty: on to slot 0
    EXPECT_EQ(shoot->GetActiveWeapon(), 0);
    EXPECT_FALSE(shoot->reloadTouch);
    Held("burst_rifle");
    shoot->SelectWeapon(0);
    shoot->SelectWeapon(1);
    EXPECT_EQ(shoot->GetActiveWeapon(), 1);
}

TEST_F(Inventory, TheCrosshairFollowsTheHand) {
    const Texture* original = aim->crosshair.Get();
    // The level's player uses one picture for both; make them tell apart.
    shoot->aimCrosshair = shoot->shootCrosshair;
    ASSERT_TRUE(shoot->aimCrosshair);
    ASSERT_NE(shoot->aimCrosshair.Get(), original);
    Held("pistol");
    EXPECT_EQ(aim->crosshair.Get(), shoot->aimCrosshair.Get());
    shoot->SelectNullWeapon();
    EXPECT_EQ(aim->crosshair.Get(), original);
    shoot->SelectWeapon(1);
    EXPECT_EQ(aim->crosshair.Get(), shoot->aimCrosshair.Get());
}

TEST_F(Inventory, SlotChangesReachTheAnimationAndTheSpawner) {
    auto* anim = player->GetComponent<AnimationController>();
    bool spawner = false;
    shoot->spawnerEnabled = &spawner;
    Held("burst_rifle");
    EXPECT_TRUE(spawner);
    EXPECT_EQ(anim->GetInteger("Weapon"), 2);
    Held("pistol");
    EXPECT_EQ(anim->GetInteger("Weapon"), 1);
    shoot->SelectNullWeapon();
    EXPECT_EQ(anim->GetInteger("Weapon"), 0);
    shoot->spawnerEnabled = nullptr;
}

// StartReload: (magazine, spare, capacity) before -> (magazine, spare) after and its result.
TEST_F(Inventory, ReloadCountsTheBulletsWhenItStarts) {
    struct Case {
        int mag, spare, full;
        int magAfter, spareAfter;
        bool result;
    };
    const Case cases[] = {
        {3, 10, 30, 13, 0, true},    // not enough spare for a full magazine
        {3, 50, 30, 30, 23, true},
        {0, 27, 30, 27, 0, true},
        {30, 10, 30, 30, 10, false},  // full already
        {3, 0, 30, 3, 0, false},      // nothing to load
    };
    InteractiveWeapon* w = Weapon("burst_rifle");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mag << "/" << c.full << " + " << c.spare);
        w->mag = c.mag;
        w->totalBullets = c.spare;
        w->fullMag = c.full;
        EXPECT_EQ(w->StartReload(), c.result);
        EXPECT_EQ(w->mag, c.magAfter);
        EXPECT_EQ(w->totalBullets, c.spareAfter);
        w->EndReload();
        EXPECT_EQ(w->mag, c.magAfter) << "the end changes nothing";
    }
    w->ResetBullets();
    EXPECT_EQ(w->mag, 30);
    EXPECT_EQ(w->totalBullets, 90);
}

TEST_F(Inventory, AnEmptyMagazineClicksOnlyForTheFirstShotOfAPull) {
    InteractiveWeapon* w = Weapon("pistol");
    w->mag = 0;
    Run(0.5f);  // the landing sound is over
    const int quiet = Voices();
    EXPECT_FALSE(w->Shoot(false));
    EXPECT_EQ(Voices(), quiet) << "a follow-up shot on an empty magazine is silent";
    EXPECT_FALSE(w->Shoot(true));
    EXPECT_EQ(Voices(), quiet + 1) << "the first one clicks";
    w->mag = 2;
    EXPECT_TRUE(w->Shoot(true));
    EXPECT_EQ(w->mag, 1);
}

TEST_F(Inventory, AReloadRequestFillsTheMagazineAndHoldsFireUntilItEnds) {
    InteractiveWeapon* w = Held("burst_rifle");
    w->mag = 3;
    w->totalBullets = 10;
    shoot->SelectWeapon(2);  // the HUD's tap on the active slot
    engine->Frame(kFrame);
    EXPECT_EQ(w->mag, 13);
    EXPECT_EQ(w->totalBullets, 0);
    EXPECT_TRUE(shoot->IsReloading());
    shoot->isAiming = true;
    shoot->ShootWeapon(2, true);
    EXPECT_EQ(w->mag, 13) << "no shot while reloading";
    shoot->EndReloadWeapon();
    EXPECT_FALSE(shoot->IsReloading());
}
}  // namespace

namespace {
// A weapon lying in the world that lands: heard only within 5 units of the player.
TEST_F(Inventory, ALandingWeaponIsHeardOnlyNearThePlayer) {
    struct Case {
        Vector3 from;
        bool heard;
    };
    const Case cases[] = {
        {{0, 2, 2}, true},
        {{0, 2, 12}, false},
    };
    Run(1.0f);  // the player's own landing and steps are over
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.z);
        InteractiveWeapon* w = Weapon("pistol", c.from);
        w->pickSound = {};
        int loudest = Voices();
        const int before = loudest;
        for (int i = 0; i < 90; ++i) {
            engine->Frame(kFrame);
            loudest = std::max(loudest, Voices());
        }
        EXPECT_EQ(loudest > before, c.heard);
        DestroyNow(&w->Owner());
        Run(1.0f);
    }
}
}  // namespace
