// Undo and redo of every step of the spawner and its tools: spawns (and the
// saved uses they took), removals brought back as they were, freezing and
// thawing, unfreeze-all, drags; steps whose object the world has destroyed
// since; the length of the history.
#include <functional>

#include "DragRig.h"
#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "health/BreakableHealth.h"

namespace {
// Takes steps with the spawner, its tools and the drag tool, then moves back and forth through
// them and compares the world with what it was. The history listens from the rig's set-up on, so
// the tests do not record steps themselves. It is one shared instance that the rig empties before
// a test, which is why step counts can be checked as exact numbers. Spawn and UseToolAt select the
// tool, aim, act and step one frame, so that the result can be looked up straight after them.
class Undoing : public DragRig {
protected:
    void SetUp() override {
        DragRig::SetUp();
        // The removal test works on a breakable crate and a rifleman, so their catalogue entries
        // are put into the spawner's lists here.
        spawner->propsObjects.push_back(engine->Assets().Load<ObjectData>("catalogue/props/breakable_crate"));
        spawner->npcObjects.push_back(engine->Assets().Load<ObjectData>("catalogue/npc/rifleman"));
    }
    UndoHistory& history() { return UndoHistory::Get(); }
    // Spawns the named prop with the spawner aimed at the ground ahead; the new copy, or null.
    SceneObject* Spawn(const std::string& name) {
        spawner->SelectItemToSpawn(Entry(name), false);
        spawner->SelectToolType(0);
        Look({0, 0, 3});
        // The copies already standing are noted first, and the new one is whichever was not among
        // them. A second spawn of the same name therefore returns the second copy, and a spawn
        // that made nothing returns null.
        std::vector<SceneObject*> before = Live(name);
        spawner->SpawnObject();
        Frames(1);
        for (SceneObject* o : Live(name))
            if (std::find(before.begin(), before.end(), o) == before.end()) return o;
        return nullptr;
    }
    // Uses the remover or the freeze tool on what stands at `at`.
    void UseToolAt(int tool, Vector3 at) {
        spawner->SelectToolType(tool);
        // Looking at bare ground first makes the look at the target a real change of aim, even if
        // the camera was already turned there.
        Look(kGroundAhead);
        Look(at);
        // A failed assertion returns from this helper, so the tool is not used when nothing is
        // aimed at.
        ASSERT_NE(aim->obj.Get(), nullptr) << "nothing aimed at";
        spawner->UseTool();
        Frames(1);
    }
    // Live copies of that name (the spawner's preview is on another layer).
    std::vector<SceneObject*> Live(const std::string& name) {
        std::vector<SceneObject*> out;
        for (SceneObject* o : Roots(name))
            if (o->Layer() == 0) out.push_back(o);
        return out;
    }
    int SavedCount(const std::string& name) { return spawner->currentSave.GetPurchaseByName(name).count; }
    // Whether a record exists is read from its name, so a test can tell a missing record from a
    // count.
    bool HasRecord(const std::string& name) { return !spawner->currentSave.GetPurchaseByName(name).name.empty(); }
};

TEST_F(Undoing, ASpawnIsTakenAwayAndMadeAgain) {
    SceneObject* crate = Spawn("Wooden Crate");
    ASSERT_NE(crate, nullptr);
    Vector3 at = crate->GetTransform().Position();
    EXPECT_EQ(history().NextUndo(), "spawn");
    ASSERT_TRUE(history().Undo());
    // The frame lets the destruction take effect before the live copies are counted.
    Frames(1);
    EXPECT_TRUE(Live("Wooden Crate").empty());
    EXPECT_EQ(history().NextRedo(), "spawn");
    ASSERT_TRUE(history().Redo());
    Frames(1);
    ASSERT_EQ(Live("Wooden Crate").size(), 1u);
    // Redo makes a new object, so it is compared by position and not by pointer.
    EXPECT_LT(Vector3::Distance(Live("Wooden Crate")[0]->GetTransform().Position(), at), 0.05f);
    EXPECT_FALSE(history().Redo()) << "nothing left to redo";
    // Undo again takes the copy redo made.
    ASSERT_TRUE(history().Undo());
    Frames(1);
    EXPECT_TRUE(Live("Wooden Crate").empty());
}

TEST_F(Undoing, UndoingASpawnOfACountLimitedEntryGivesItsUseBack) {
    // The count goes from 2 to 1 to no record through two spawns, back to 1 and 2 through two
    // undos, and to 1 again with the first redo.
    spawner->currentSave.purchasedList = std::vector<SaveObjectJSON>{{"Mine", 2}};
    ASSERT_NE(Spawn("Mine"), nullptr);
    EXPECT_EQ(SavedCount("Mine"), 1);
    ASSERT_NE(Spawn("Mine"), nullptr);
    EXPECT_FALSE(HasRecord("Mine")) << "the last use removes the record";
    history().Undo();
    Frames(1);
    EXPECT_EQ(SavedCount("Mine"), 1) << "the record is made again with the use given back";
    EXPECT_EQ(Live("Mine").size(), 1u);
    history().Undo();
    Frames(1);
    EXPECT_EQ(SavedCount("Mine"), 2);
    EXPECT_TRUE(Live("Mine").empty());
    // The count in memory is not enough: the stored text must hold it too, or the returned use
    // would be lost at the next load.
    EXPECT_NE(Prefs::GetString("SpawnerData", "").find("\"count\":2"), std::string::npos) << "and it is saved";
    history().Redo();
    Frames(1);
    EXPECT_EQ(SavedCount("Mine"), 1) << "redo takes the use again";
    EXPECT_EQ(Live("Mine").size(), 1u);
    // The remaining use is spent some other way: redoing the second spawn has nothing to spend.
    spawner->DecreaseObjectCount("Mine", false);
    // Redo still returns true because there was a step to use up; that no copy was made shows only
    // in the live count.
    EXPECT_TRUE(history().Redo());
    Frames(1);
    EXPECT_EQ(Live("Mine").size(), 1u) << "no use left: no copy";
    EXPECT_FALSE(HasRecord("Mine"));
}

TEST_F(Undoing, AnUnlimitedEntryTouchesNoSavedCount) {
    ASSERT_NE(Spawn("Wooden Crate"), nullptr);
    history().Undo();
    Frames(1);
    EXPECT_FALSE(HasRecord("Wooden Crate")) << "no record is invented for an entry without one";
}

TEST_F(Undoing, ARemovalComesBackAsItWas) {
    struct Case {
        const char* tpl;
        Vector3 at, aimAt;
        float health;
    };
    for (Case c : {Case{"templates/props/breakable_crate", {0, 0.5f, 3}, {0, 1.2f, 3}, 25},
                   Case{"templates/npc/rifleman", {0, 0, 3}, {0, 1.2f, 3}, 40}}) {
        SCOPED_TRACE(c.tpl);
        SceneObject* o = Place(c.tpl, c.at);
        ASSERT_NE(o, nullptr);
        // The name is copied because the remover destroys the object, while the lookups by name go
        // on until the end of the case.
        std::string name = o->name;
        GroupManager::Instance->AddToGroup(2, o);
        // The two kinds of object keep their health in different components, so both are looked
        // for and the one found gets the case's value.
        if (auto* h = o->GetComponent<EnemyAI::EnemyHealth>()) h->health = c.health;
        if (auto* h = o->GetComponent<BreakableHealth>()) h->health = c.health;
        auto* f = o->AddComponent<Freeze>();
        f->Initialize();
        f->FreezeObject(true);
        Frames(1);
        // Read after freezing, so the object cannot fall or walk off between this reading and its
        // removal.
        Vector3 pos = o->GetTransform().Position();
        Quaternion rot = o->GetTransform().Rotation();
        UseToolAt(1, c.aimAt);
        EXPECT_TRUE(Live(name).empty());
        EXPECT_EQ(history().NextUndo(), "remove");
        ASSERT_TRUE(history().Undo());
        // No frame is stepped after the undo: the copy must exist as soon as the call returns,
        // before physics can move it from its restored pose.
        ASSERT_EQ(Live(name).size(), 1u);
        SceneObject* back = Live(name)[0];
        EXPECT_LT(Vector3::Distance(back->GetTransform().Position(), pos), 1e-3f);
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // is dropped. A value of 0.9999 corresponds to a difference of about 1.6 degrees.
        EXPECT_GT(std::abs(Quaternion::Dot(back->GetTransform().Rotation(), rot)), 0.9999f);
        ASSERT_NE(back->GetComponent<GroupIdentity>(), nullptr);
        EXPECT_EQ(back->GetComponent<GroupIdentity>()->ID, 2);
        ASSERT_NE(back->GetComponent<Freeze>(), nullptr);
        EXPECT_TRUE(back->GetComponent<Freeze>()->isFreeze);
        EXPECT_EQ(FirstMaterial(back)->Shader(), "freeze");
        if (auto* h = back->GetComponent<EnemyAI::EnemyHealth>()) {
            EXPECT_EQ(h->health, c.health);
        }
        if (auto* h = back->GetComponent<BreakableHealth>()) {
            EXPECT_EQ(h->health, c.health);
        }
        ASSERT_TRUE(history().Redo());
        Frames(1);
        EXPECT_TRUE(Live(name).empty()) << "redo removes it again";
        // The redo has already taken the object away; clearing the history as well lets the next
        // case start with no steps.
        history().Clear();
        Look(kSky);
    }
}

TEST_F(Undoing, FreezingAndThawingGoBackAndForth) {
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    UseToolAt(2, {0, 1.2f, 3});
    auto* f = crate->GetComponent<Freeze>();
    ASSERT_TRUE(f && f->isFreeze);
    // The aim is still on the crate, so using the same tool a second time thaws it and adds a
    // second step.
    spawner->UseTool();  // thawed again
    EXPECT_FALSE(f->isFreeze);
    EXPECT_EQ(history().UndoCount(), 2u);
    history().Undo();
    EXPECT_TRUE(f->isFreeze) << "undoing the thaw freezes it";
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "freeze");
    history().Undo();
    EXPECT_FALSE(f->isFreeze);
    // The body must be released along with the flag, or the thawed crate would hang in the air.
    EXPECT_FALSE(crate->GetComponent<PhysicsBody>()->IsKinematic());
    history().Redo();
    EXPECT_TRUE(f->isFreeze);
    // After two undos and one redo the history stands between the steps: the freeze can be undone
    // and the thaw can be redone.
    EXPECT_EQ(history().NextUndo(), "freeze");
}

TEST_F(Undoing, UnfreezeAllIsUndoneForWhatWasFrozen) {
    SceneObject* a = Place("templates/props/wooden_crate", {-2, 0.5f, 4});
    SceneObject* b = Place("templates/props/wooden_crate", {2, 0.5f, 4});
    Freeze* fa = a->AddComponent<Freeze>();
    fa->Initialize();
    // Calling FreezeObject directly records no step, which is why the count below is 1 after the
    // thaw of everything.
    fa->FreezeObject(true);
    Freeze* fb = b->AddComponent<Freeze>();
    fb->Initialize();  // registered, not frozen
    Freeze::UnfreezeAll();
    EXPECT_FALSE(fa->isFreeze);
    EXPECT_EQ(history().NextUndo(), "unfreezeAll");
    EXPECT_EQ(history().UndoCount(), 1u) << "one step for all of them";
    history().Undo();
    EXPECT_TRUE(fa->isFreeze);
    EXPECT_FALSE(fb->isFreeze) << "what was not frozen stays thawed";
    history().Redo();
    EXPECT_FALSE(fa->isFreeze);
}

TEST_F(Undoing, ADragIsPutBackAndDoneAgain) {
    SceneObject* crate = HoldCrate();
    Vector3 start{0, 0.5f, 3};
    Seconds(1.0f);
    drag->Hold(false);
    Frames(1);
    std::vector<UndoHistory::Pose> after = UndoHistory::PosesOf(*crate);
    // The crate is let fall so that the undo starts from a place that is neither the start nor the
    // release point. Both have to come from what the step stored.
    Seconds(1.0f);  // it falls
    EXPECT_EQ(history().NextUndo(), "drag");
    history().Undo();
    EXPECT_LT(Vector3::Distance(crate->GetTransform().Position(), start), 0.02f);
    // A crate put back with its falling speed would move off again at once.
    EXPECT_EQ(crate->GetComponent<PhysicsBody>()->Velocity(), Vector3::zero());
    history().Redo();
    // Read with no frame in between, before the crate can fall again from its release height.
    EXPECT_GT(crate->GetTransform().Position().y, 1.0f) << "where it was let go";
}

TEST_F(Undoing, AStepWhoseObjectTheWorldDestroyedDoesNothing) {
    struct Case {
        const char* what;
        std::function<SceneObject*()> step;  // takes the step; the object it acted on
    };
    // The label doubles as the step name expected from NextUndo, so it has to match what the
    // history calls that kind of step.
    std::vector<Case> cases{
        {"spawn", [&] { return Spawn("Wooden Crate"); }},
        {"freeze",
         [&] {
             SceneObject* c = Place("templates/props/wooden_crate", {0, 0.5f, 3});
             UseToolAt(2, {0, 1.2f, 3});
             return c;
         }},
        {"drag",
         [&] {
             SceneObject* c = HoldCrate();
             Frames(10);
             drag->Hold(false);
             return c;
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* obj = c.step();
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(history().NextUndo(), c.what);
        Destroy(obj);  // exploded, say
        Frames(1);
        EXPECT_TRUE(history().Undo()) << "the step is used up, doing nothing";
        EXPECT_TRUE(history().Redo());
        Frames(1);
        EXPECT_TRUE(Live("Wooden Crate").empty()) << "nothing comes back";
        history().Clear();
        Look(kSky);
    }
    // A removal undone, then the copy destroyed: redoing it does nothing.
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    (void)crate;
    UseToolAt(1, {0, 1.2f, 3});
    history().Undo();
    ASSERT_EQ(Live("Wooden Crate").size(), 1u);
    Destroy(Live("Wooden Crate")[0]);
    Frames(1);
    EXPECT_TRUE(history().Redo());
    // The redo found no copy to remove, so undoing it must not bring one back: an undo here would
    // otherwise make a crate out of nothing.
    EXPECT_TRUE(history().Undo());
    Frames(1);
    EXPECT_TRUE(Live("Wooden Crate").empty());
}

TEST_F(Undoing, KeepsTheLastHundredSteps) {
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    UseToolAt(2, {0, 1.2f, 3});
    auto* f = crate->GetComponent<Freeze>();
    for (int i = 1; i < 105; ++i) spawner->UseTool();  // 105 toggles: frozen after an odd number
    EXPECT_TRUE(f->isFreeze);
    // Of the 105 steps the oldest five have dropped out, which leaves toggles 6 to 105.
    EXPECT_EQ(history().UndoCount(), 100u);
    int undone = 0;
    while (history().Undo()) ++undone;
    EXPECT_EQ(undone, 100);
    // Five toggles leave the crate frozen, while no toggles at all would leave it thawed, so the
    // flag tells the two starting points apart.
    EXPECT_TRUE(f->isFreeze) << "back to after the fifth toggle, not to before the first";
    EXPECT_EQ(history().RedoCount(), 100u);
}

TEST_F(Undoing, ANewStepClearsWhatCouldBeRedone) {
    ASSERT_NE(Spawn("Wooden Crate"), nullptr);
    history().Undo();
    EXPECT_EQ(history().RedoCount(), 1u);
    // The undone spawn is waiting to be redone at this point; the new spawn must discard it.
    ASSERT_NE(Spawn("Wooden Crate"), nullptr);
    EXPECT_EQ(history().RedoCount(), 0u);
    EXPECT_FALSE(history().Redo());
}

TEST_F(Undoing, AnOldLevelsControlsGoingLeaveTheNewLevelsHistory) {
    SceneObject* old = engine->CreateObject("Old level");
    old->AddComponent<UndoControls>();
    SceneObject* fresh = engine->CreateObject("New level");
    // Both levels' controls exist at once for a while, as the new ones arrive before the old ones
    // go. The history then belongs to the newer.
    fresh->AddComponent<UndoControls>();
    ASSERT_NE(Spawn("Wooden Crate"), nullptr);
    // DestroyNow acts at once, so the checks after it need no frame.
    DestroyNow(old);
    EXPECT_TRUE(history().Installed());
    EXPECT_EQ(history().UndoCount(), 1u);
    DestroyNow(fresh);
    EXPECT_FALSE(history().Installed());
    EXPECT_EQ(history().UndoCount(), 0u) << "a level's steps go with it";
}

TEST_F(Undoing, TheKeysUndoAndRedo) {
    SceneObject* o = engine->CreateObject("Undo");
    o->AddComponent<UndoControls>();  // installs the history, empty
    ASSERT_NE(Spawn("Wooden Crate"), nullptr);
    struct Case {
        std::vector<const char*> keys;
        size_t undo, redo;
    };
    // The cases build on each other, with the one spawn step moving from side to side: undone,
    // redone, left alone by the bare key, undone with the other control key, and redone with the
    // second shortcut.
    for (Case c : {Case{{"left ctrl", "z"}, 0, 1}, Case{{"left ctrl", "left shift", "z"}, 1, 0},
                   Case{{"z"}, 1, 0}, Case{{"right ctrl", "z"}, 0, 1}, Case{{"left ctrl", "y"}, 1, 0}}) {
        for (const char* k : c.keys) input->Inject(InputEvent::Key(k, true));
        Frames(1);
        // The keys are released and a frame is stepped, so the next case's press counts as a new
        // one and no modifier carries over.
        for (const char* k : c.keys) input->Inject(InputEvent::Key(k, false));
        Frames(1);
        EXPECT_EQ(history().UndoCount(), c.undo) << c.keys.back();
        EXPECT_EQ(history().RedoCount(), c.redo) << c.keys.back();
    }
}
}  // namespace
