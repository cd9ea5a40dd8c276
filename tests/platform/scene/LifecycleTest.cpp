/*
 * Checks when a component's hooks run as objects are created, enabled, deactivated and destroyed,
 * and how frames, physics steps and the time scale drive the ticks. Probes append each hook call
 * to one shared list, and most tests compare that list with an exact sequence. The usual pattern
 * is to build objects, run a frame so that OnStart is out of the way, clear the list, act, and
 * then compare. The last two tests leave hooks aside and cover instance ids, hierarchy lookup and
 * transform maths.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/EngineFixture.h"

namespace {
using Strings = std::vector<std::string>;

class Lifecycle : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterProbeTypes();
        // The list is one static for the whole process, so entries left by an earlier test would
        // break the exact comparisons below.
        Calls().clear();
    }
    // The label is set after AddComponent. On an active object OnCreate and OnEnable have then
    // already been logged as "probe.", and only later hooks carry the given label. Without an
    // object, a new one is created and named after the label, which lets a test look it up by that
    // name.
    Probe* MakeProbe(const std::string& label, SceneObject* obj = nullptr) {
        if (!obj) obj = engine->CreateObject(label);
        auto* p = obj->AddComponent<Probe>();
        p->label = label;
        return p;
    }
};

TEST_F(Lifecycle, CreatedActiveRunsCreateAndEnableAtOnceAndStartBeforeTheFirstTick) {
    SceneObject* obj = engine->CreateObject("a");
    auto* p = obj->AddComponent<Probe>();
    p->label = "a";
    // The label was set after AddComponent, so the first two hooks logged the default label.
    EXPECT_EQ(Calls(), (Strings{"probe.OnCreate", "probe.OnEnable"}));
    Calls().clear();
    // Ticks are logged only on request, so tests that leave this off can compare hook lists
    // without tick entries.
    p->logTicks = true;
    Frame(0.02f);
    EXPECT_EQ(Calls(), (Strings{"a.OnStart", "a.PhysicsTick", "a.Tick", "a.LateTick"}));
}

TEST_F(Lifecycle, FrameRunsPhysicsTicksPerAccumulatedStep) {
    Probe* p = MakeProbe("a");
    p->logTicks = true;
    Frame(0.0f);  // start
    Calls().clear();
    Frame(0.05f);  // two whole steps, 0.01 carried over
    EXPECT_EQ(Calls(), (Strings{"a.PhysicsTick", "a.PhysicsTick", "a.Tick", "a.LateTick"}));
    Calls().clear();
    // 0.01 carried plus 0.01 now makes 0.02, one full step, so exactly one physics tick is
    // expected.
    Frame(0.01f);  // the carried 0.01 completes a third step
    EXPECT_EQ(Calls(), (Strings{"a.PhysicsTick", "a.Tick", "a.LateTick"}));
}

TEST_F(Lifecycle, TimeScaleZeroStopsPhysicsAndGameTime) {
    Probe* p = MakeProbe("a");
    p->logTicks = true;
    Frame();
    Calls().clear();
    engine->SetTimeScale(0.0f);
    double before = engine->GameTime();
    // Ten frames of 0.1 add 1.0 to real time while game time stands still. With the first default
    // frame of 1/60, that gives the sum expected below.
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(engine->GameTime(), before);
    for (auto& c : Calls()) EXPECT_NE(c, "a.PhysicsTick");
    EXPECT_NEAR(engine->RealTime(), 1.0 + 1.0 / 60.0, 1e-6);
    engine->SetTimeScale(-1.0f);
    EXPECT_TRUE(log.Contains("time scale", LogLevel::Warning));
    EXPECT_EQ(engine->TimeScale(), 0.0f);
}

TEST_F(Lifecycle, DisableAndEnableCallTheirHooksButNotStartAgain) {
    Probe* p = MakeProbe("a");
    Frame();
    Calls().clear();
    p->SetEnabled(false);
    // The repeated disable must not log a second OnDisable.
    p->SetEnabled(false);
    p->SetEnabled(true);
    // A frame has to run here, because a wrongly repeated OnStart would only show up before the
    // next tick.
    Frame();
    EXPECT_EQ(Calls(), (Strings{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(Lifecycle, ComponentsOnInactiveObjectsWaitForActivation) {
    SceneObject* obj = engine->CreateObject("a");
    obj->SetActive(false);
    Probe* p = obj->AddComponent<Probe>();
    // No hook has run yet on the inactive object, so here even OnCreate is logged with the new
    // label.
    p->label = "a";
    Frame();
    EXPECT_TRUE(Calls().empty());
    obj->SetActive(true);
    Frame();
    EXPECT_EQ(Calls(), (Strings{"a.OnCreate", "a.OnEnable", "a.OnStart"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesItsChildrenOnly) {
    SceneObject* parent = engine->CreateObject("parent");
    SceneObject* child = engine->CreateObject("child", parent);
    MakeProbe("child", child);
    Frame();
    Calls().clear();
    // The child keeps its own active flag and only its state in the hierarchy changes. Its hooks
    // run inside SetActive, as no frame passes before the list is compared.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    EXPECT_EQ(Calls(), (Strings{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    Probe* p = MakeProbe("a");
    SceneObject* obj = &p->Owner();
    Ref<SceneObject> ref(obj);
    Ref<Probe> pref(p);
    // This frame gets OnStart done, so the cleared list afterwards receives only the two teardown
    // hooks.
    Frame();
    Calls().clear();
    Destroy(obj);
    EXPECT_TRUE(ref);  // still there until the frame ends
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(Calls(), (Strings{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(engine->ActiveScene().RootCount(), 0);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
    Probe* p = MakeProbe("a");
    Ref<SceneObject> ref(&p->Owner());
    Destroy(&p->Owner(), 0.5f);
    // 0.45 is short of the 0.5 delay; the next 0.1 brings the total to 0.55, past it.
    engine->Advance(0.45f);
    EXPECT_TRUE(ref);
    engine->Advance(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyNowRunsHooksAtOnceAndDestroysChildren) {
    SceneObject* parent = engine->CreateObject("parent");
    SceneObject* child = engine->CreateObject("child", parent);
    MakeProbe("child", child);
    Ref<SceneObject> cref(child);
    Calls().clear();
    // The probe sits on the child, so its hooks show that destruction reaches down the hierarchy.
    // No frame has run, so they also run for a component that never had OnStart.
    DestroyNow(parent);
    EXPECT_FALSE(cref);
    EXPECT_EQ(Calls(), (Strings{"child.OnDisable", "child.OnDestroy"}));
    Frame();  // memory goes at the end of the frame, without further hooks
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    Probe* p = MakeProbe("a");
    Ref<Probe> pref(p);
    // Only the component is passed here, so its object must still be found by name after the
    // frame.
    Destroy(p);
    Frame();
    EXPECT_FALSE(pref);
    SceneObject* obj = engine->Find("a");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
}

TEST_F(Lifecycle, InstanceIdsAreUniqueAmongLiveObjects) {
    std::set<int> ids;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = engine->CreateObject("o");
        // Ids of destroyed objects stay in the set, so an id handed out again after DestroyNow
        // would fail here too.
        EXPECT_TRUE(ids.insert(o->InstanceId()).second);
        if (i % 2) DestroyNow(o);
    }
}

TEST_F(Lifecycle, HierarchyPathsSiblingsAndWorldTransforms) {
    SceneObject* hud = engine->CreateObject("ScreenHUD");
    SceneObject* menu = engine->CreateObject("MainMenuUI", hud);
    SceneObject* info = engine->CreateObject("InfoHUD", hud);
    EXPECT_EQ(engine->Find("ScreenHUD/MainMenuUI"), menu);
    EXPECT_EQ(hud->FindChild("InfoHUD"), info);
    EXPECT_EQ(info->GetTransform().SiblingIndex(), 1);
    // InfoHUD moves from index 1 to 0, ahead of the menu that was created first.
    info->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(hud->Child(0), info);

    Transform& p = hud->GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    Transform& c = menu->GetTransform();
    c.SetLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled by 2 to (0, 0, 2), turned 90 degrees about y to (2, 0,
    // 0), then moved by (10, 0, 0) to (12, 0, 0).
    Vector3 w = c.Position();
    EXPECT_NEAR(w.x, 12.0f, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    Vector3 back = p.InverseTransformPoint(w);
    EXPECT_NEAR(back.z, 1.0f, 1e-4f);
    // Reparenting keeps the world pose.
    c.SetParent(nullptr);
    EXPECT_NEAR(c.Position().x, 12.0f, 1e-4f);
    // The menu's own local scale was never set; the 2 came from its parent and must survive the
    // detachment.
    EXPECT_NEAR(c.LossyScale().x, 2.0f, 1e-4f);
    EXPECT_EQ(menu->Parent(), nullptr);
}
}  // namespace
