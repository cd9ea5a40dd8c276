// What the disable and destroy hooks of an object that is being destroyed may
// do to it. Each case runs one structural operation from one hook, on an
// object destroyed one way, then checks that nothing outlived the object in
// the engine's component list (the sanitizer build catches a freed component
// that is still reached).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <utility>

#include "platform/log/Check.h"
#include "platform/scene/Template.h"
#include "platform/scene/Types.h"
#include "support/EngineFixture.h"

namespace {

class Mutator : public Component {
public:
    std::function<void(Mutator&)> onDisable, onDestroy;
    // Ten seconds outlast the frames a test runs, so the routine would still be waiting if a dying
    // object had accepted it.
    Routine Wait() { co_await Seconds(10.0f); }

protected:
    void OnDisable() override {
        // The slot is emptied before the call. An operation that disables or destroys the object
        // again may enter this hook a second time, and then nothing runs; the function itself
        // stays alive in f.
        if (auto f = std::exchange(onDisable, nullptr)) f(*this);
    }
    void OnDestroy() override {
        if (auto f = std::exchange(onDestroy, nullptr)) f(*this);
    }
};

class Plain : public Component {};

enum class Hook { Disable, Destroy };
enum class Path { DestroyNow, EndOfFrame, ChildOfDestroyed, SceneReset };
// Refused operations must fail a check that says the object is being destroyed; allowed ones must
// fail none, even where they have no effect.
enum class Outcome { Refused, Allowed };

struct Op {
    const char* name;
    Outcome outcome;
    // Runs from the hook on the dying object; `outsider` is a live root.
    std::function<void(Engine&, SceneObject& dying, SceneObject& outsider)> run;
};

// Cases refer to these entries by index and test names are made from them, so the names must stay
// distinct once spaces become underscores.
const std::vector<Op>& Ops() {
    static const std::vector<Op> ops = {
        {"add a component", Outcome::Refused,
         [](Engine&, SceneObject& o, SceneObject&) { EXPECT_EQ(o.AddComponent<Plain>(), nullptr); }},
        {"add a component by type name", Outcome::Refused,
         [](Engine&, SceneObject& o, SceneObject&) { EXPECT_EQ(o.AddComponent("DyingPlain"), nullptr); }},
        {"create a child", Outcome::Refused,
         [](Engine& e, SceneObject& o, SceneObject&) { EXPECT_EQ(e.CreateObject("late child", &o), nullptr); }},
        {"adopt a detached child", Outcome::Refused,
         [](Engine& e, SceneObject& o, SceneObject&) {
             // The detached object brings a component, so an adoption that went halfway would show
             // up in the engine's component list.
             auto detached = std::make_unique<SceneObject>("detached");
             detached->AddComponent<Plain>();
             EXPECT_EQ(e.Adopt(std::move(detached), &o), nullptr);
         }},
        {"instantiate a copy under it", Outcome::Refused,
         [](Engine&, SceneObject& o, SceneObject& outsider) {
             EXPECT_EQ(Instantiate(&outsider, &o.GetTransform()), nullptr);
         }},
        {"reparent a live object into it", Outcome::Refused,
         [](Engine&, SceneObject& o, SceneObject& outsider) {
             // SetParent is judged by Parent() afterwards: outsider is a root, so it must still
             // have none.
             outsider.GetTransform().SetParent(&o.GetTransform());
             EXPECT_EQ(outsider.Parent(), nullptr);
         }},
        {"reparent itself under a live object", Outcome::Refused,
         [](Engine&, SceneObject& o, SceneObject& outsider) {
             // The parent is root for a child and null for a root, so it is noted first instead of
             // assumed.
             SceneObject* parent = o.Parent();
             o.GetTransform().SetParent(&outsider.GetTransform());
             EXPECT_EQ(o.Parent(), parent);
         }},
        {"destroy its own component now", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) { DestroyNow(o.GetComponent<Plain>()); }},
        {"destroy its own component later", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) { Destroy(o.GetComponent<Plain>()); }},
        {"destroy itself now", Outcome::Allowed, [](Engine&, SceneObject& o, SceneObject&) { DestroyNow(&o); }},
        {"destroy itself later", Outcome::Allowed, [](Engine&, SceneObject& o, SceneObject&) { Destroy(&o, 0.5f); }},
        {"switch itself off and on", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) {
             o.SetActive(false);
             o.SetActive(true);
             EXPECT_FALSE(o.ActiveInHierarchy());
         }},
        {"enable and disable a component", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) {
             o.GetComponent<Plain>()->SetEnabled(false);
             o.GetComponent<Plain>()->SetEnabled(true);
         }},
        {"start a routine", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) {
             // The start is turned down by returning false, without failing a check.
             auto* m = o.GetComponent<Mutator>();
             EXPECT_FALSE(m->StartRoutine(m->Wait()));
         }},
        {"invoke a delayed call", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) {
             auto* m = o.GetComponent<Mutator>();
             // With no delay the call could come due at once, so it must not be left pending on a
             // dying object.
             m->Invoke("Anything", 0.0f);
             EXPECT_FALSE(m->IsInvoking("Anything"));
         }},
        {"send itself a message", Outcome::Allowed,
         [](Engine&, SceneObject& o, SceneObject&) { o.SendMessage("Anything"); }},
    };
    return ops;
}

struct Case {
    Hook hook;
    Path path;
    size_t op;
};

// Test names may hold letters, digits and underscores, so other characters are replaced: creating
// a child from the disable hook of a destroyed parent's child becomes
// Disable_Child_create_a_child.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    std::string name = std::string(c.hook == Hook::Disable ? "Disable" : "Destroy") + "_";
    switch (c.path) {
        case Path::DestroyNow: name += "DestroyNow_"; break;
        case Path::EndOfFrame: name += "EndOfFrame_"; break;
        case Path::ChildOfDestroyed: name += "Child_"; break;
        case Path::SceneReset: name += "SceneReset_"; break;
    }
    // isalnum is undefined for negative values other than EOF, which a plain char can have, hence
    // the cast.
    for (char ch : std::string(Ops()[c.op].name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Two hooks, four paths and 16 operations give 128 cases; an entry added to Ops() brings eight
// more.
std::vector<Case> AllCases() {
    std::vector<Case> out;
    for (Hook h : {Hook::Disable, Hook::Destroy})
        for (Path p : {Path::DestroyNow, Path::EndOfFrame, Path::ChildOfDestroyed, Path::SceneReset})
            for (size_t i = 0; i < Ops().size(); ++i) out.push_back({h, p, i});
    return out;
}

class DyingObject : public EngineFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Without this name, adding by type name could return null merely because the type is
        // unknown.
        Types::RegisterComponent<Plain>("DyingPlain");
    }
    // Every registered component is alive and attached to a live object.
    void ExpectNoStrayComponents() {
        for (Component* c : engine->Components()) {
            if (!c) continue;
            EXPECT_TRUE(c->IsAlive());
            EXPECT_TRUE(c->Owner().IsAlive()) << c->Owner().name;
        }
    }
};

TEST_P(DyingObject, HookOperationIsRefusedOrHarmless) {
    const Case& c = GetParam();
    const Op& op = Ops()[c.op];
    SceneObject* outsider = engine->CreateObject("outsider");
    // Gives a copy made by Instantiate a component that could be left behind.
    outsider->AddComponent<Plain>();
    SceneObject* root = engine->CreateObject("root");
    // For a child the destruction starts at root, so the hook under test belongs to an object that
    // was not destroyed directly.
    SceneObject* dying = c.path == Path::ChildOfDestroyed ? engine->CreateObject("child", root) : root;
    dying->AddComponent<Plain>();
    auto* m = dying->AddComponent<Mutator>();
    Ref<SceneObject> dyingRef(dying);
    bool ran = false;
    Engine* e = engine.get();
    // c, op and ran are captured by reference, which holds because the hooks run before this
    // function returns. CheckCapture lives just for the operation, so checks from the destruction
    // around it are not counted.
    auto body = [&, e, outsider](Mutator& self) {
        ran = true;
        CheckCapture checks;
        op.run(*e, self.Owner(), *outsider);
        if (op.outcome == Outcome::Refused) {
            EXPECT_GE(checks.Count(), 1) << op.name;
            EXPECT_TRUE(checks.Contains("being destroyed")) << op.name;
        } else {
            EXPECT_EQ(checks.Count(), 0) << op.name;
        }
    };
    (c.hook == Hook::Disable ? m->onDisable : m->onDestroy) = body;
    Frame();

    switch (c.path) {
        case Path::DestroyNow:
        case Path::ChildOfDestroyed: DestroyNow(root); break;
        // Destroy leaves the work for later; the Frame() after the switch carries it out.
        case Path::EndOfFrame: Destroy(root); break;
        case Path::SceneReset: engine->ResetScene(); break;
    }
    Frame();
    // Outlasts the 0.5 delay of the operation that destroys the object later, so a request left
    // over for a dead object would come due here.
    Frame(1.0f);
    // Without this, a hook that never ran would pass unnoticed.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dyingRef);
    ExpectNoStrayComponents();
    // A scene reset takes the outsider too, so its pointer must not be used after one.
    if (c.path != Path::SceneReset) {
        ASSERT_TRUE(outsider->IsAlive());
        EXPECT_EQ(outsider->Parent(), nullptr);
        EXPECT_TRUE(outsider->ActiveInHierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryHookAndOperation, DyingObject, ::testing::ValuesIn(AllCases()), CaseName);

// A component destroyed on its own whose hook then destroys its object:
// every hook runs once, the component's own included.
class Counted : public Component {
public:
    // The counters live outside the component so that they can be read after it is gone.
    int* disables = nullptr;
    int* destroys = nullptr;
    bool destroyObjectOnDisable = false, destroyObjectOnDestroy = false;

protected:
    void OnDisable() override {
        // Counted before DestroyNow, so a hook entered again from inside it would show as 2.
        ++*disables;
        if (destroyObjectOnDisable) DestroyNow(&Owner());
    }
    void OnDestroy() override {
        ++*destroys;
        if (destroyObjectOnDestroy) DestroyNow(&Owner());
    }
};

TEST_F(DyingObject, AComponentsHookThatDestroysItsObjectRunsEveryHookOnce) {
    for (Hook hook : {Hook::Disable, Hook::Destroy}) {
        SCOPED_TRACE(hook == Hook::Disable ? "from OnDisable" : "from OnDestroy");
        int disables[2] = {0, 0}, destroys[2] = {0, 0};
        SceneObject* obj = engine->CreateObject("a");
        Counted* parts[2];
        for (int i = 0; i < 2; ++i) {
            parts[i] = obj->AddComponent<Counted>();
            parts[i]->disables = &disables[i];
            parts[i]->destroys = &destroys[i];
        }
        (hook == Hook::Disable ? parts[0]->destroyObjectOnDisable : parts[0]->destroyObjectOnDestroy) = true;
        Ref<SceneObject> ref(obj);
        // Just the first component is destroyed here; its hook brings down the object and with it
        // the second, whose hooks must run once as well.
        DestroyNow(parts[0]);
        Frame();
        EXPECT_FALSE(ref);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(disables[i], 1) << i;
            EXPECT_EQ(destroys[i], 1) << i;
        }
        ExpectNoStrayComponents();
    }
}

// The engine's own shutdown destroys everything too; hooks that add to their
// object then must not leave anything behind for the next engine.
TEST(DyingObjectAtShutdown, AddingFromTheDestroyHookIsRefused) {
    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    auto* m = engine->CreateObject("a")->AddComponent<Mutator>();
    int refused = 0;
    // Two additions, two failed checks. Engine::Get() must still return the running engine during
    // its shutdown: a failed check of its own would raise the count to 3.
    m->onDestroy = [&](Mutator& self) {
        CheckCapture checks;
        self.Owner().AddComponent<Plain>();
        Engine::Get().CreateObject("child", &self.Owner());
        refused = checks.Count();
    };
    engine.reset();
    EXPECT_EQ(refused, 2);
}

}  // namespace
