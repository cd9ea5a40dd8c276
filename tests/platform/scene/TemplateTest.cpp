/*
 * Loads template and scene content from the test assets through the engine and checks the objects
 * that come out. A template is loaded once into an inactive prototype that the asset store shares;
 * Instantiate copies the prototype, points its inner references at the copy and runs the hooks.
 * Scenes are built with the same templates, either at once or at the end of a frame. The Probe
 * component carries the fields under test and notes its hook calls in a shared list, which is
 * cleared before each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Probe.h"
#include "platform/scene/Template.h"
#include "support/EngineFixture.h"

namespace {
class Templates : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Comes before any load, because content names its component types and an unknown name
        // makes the load fail.
        RegisterProbeTypes();
        Calls().clear();
    }
    // Goes through the asset store on each call, which hands back the same template, so an edit to
    // it is seen by later calls in the same test.
    Template* Crate() { return engine->Assets().Load<Template>("templates/crate"); }
};

TEST_F(Templates, LoadsFieldsAndResolvesPathsInsideTheTemplate) {
    Template* t = Crate();
    ASSERT_NE(t, nullptr);
    SceneObject& root = t->Root();
    EXPECT_FALSE(root.ActiveInHierarchy());  // a prototype never runs
    auto* p = root.GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    // A path in the content resolves to the prototype's own child, here compared by address. The
    // next line does the same for a component on that child.
    EXPECT_EQ(p->target.Get(), root.FindChild("Lid"));
    EXPECT_EQ(p->other.Get(), root.FindChild("Lid")->GetComponent<Probe>());
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].Get(), &root);
    EXPECT_EQ(p->record.count, 3);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Calls().empty());  // no hooks on prototypes
    // Loaded once and shared.
    EXPECT_EQ(Crate(), t);
}

TEST_F(Templates, CopyRemapsReferencesInsideAndKeepsThoseOutside) {
    Template* t = Crate();
    SceneObject* outside = engine->CreateObject("outside");
    // Edits the shared prototype itself. The content gave two targets, so the outside object
    // becomes the entry at index 2 that is checked below.
    t->Root().GetComponent<Probe>()->targets.push_back(Ref<SceneObject>(outside));
    // Set on the prototype to a value that would show up in the copy if the whole component were
    // copied instead of its listed fields.
    t->Root().GetComponent<Probe>()->runtimeCounter = 99;

    SceneObject* copy = Instantiate(t, Vector3{10, 0, 0}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    auto* p = copy->GetComponent<Probe>();
    SceneObject* lid = copy->FindChild("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(p->target.Get(), lid);
    EXPECT_EQ(p->other.Get(), lid->GetComponent<Probe>());
    EXPECT_EQ(p->targets[0].Get(), copy);
    // An inactive child is copied too, and references to it are remapped like the others.
    EXPECT_EQ(p->targets[1].Get(), copy->FindChild("Lid/Handle"));
    EXPECT_EQ(p->targets[2].Get(), outside);  // outside the hierarchy: kept
    EXPECT_EQ(p->record.name, "r");
    EXPECT_EQ(p->runtimeCounter, 0);  // not an authored field
    // A reference to another template is an asset, not part of the hierarchy, so the copy shares
    // it.
    EXPECT_EQ(lid->GetComponent<Probe>()->prefab.Get(), engine->Assets().Load<Template>("templates/handle"));
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(10, 0, 0));
    // The inactive child stays inactive; the copy ran its hooks at once.
    EXPECT_FALSE(copy->FindChild("Lid/Handle")->ActiveSelf());
    // The parent comes before the child, and each component gets OnCreate and then OnEnable before
    // the next one starts.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"crate.OnCreate", "crate.OnEnable", "lid.OnCreate", "lid.OnEnable"}));
}

TEST_F(Templates, CopyAtTheStoredPoseAndUnderAParent) {
    Template* t = Crate();
    // Without a pose the copy takes the one stored in the template, (1, 2, 3).
    SceneObject* a = Instantiate(t);
    EXPECT_EQ(a->GetTransform().Position(), Vector3(1, 2, 3));
    SceneObject* parent = engine->CreateObject("parent");
    parent->GetTransform().SetPosition({0, 10, 0});
    // Under a parent the stored pose counts as local: y is 2 below a parent at 10, so the world
    // height is 12.
    SceneObject* b = Instantiate(t, &parent->GetTransform());
    EXPECT_EQ(b->Parent(), parent);
    EXPECT_EQ(b->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(b->GetTransform().Position().y, 12.0f, 1e-5f);
    // Copies of copies, and of live objects, work the same way.
    SceneObject* c = Instantiate(b);
    // The copy was made from b, whose target is b's own Lid. It must now name the Lid of c, not
    // that of b or of the template.
    EXPECT_EQ(c->GetComponent<Probe>()->target.Get(), c->FindChild("Lid"));
    EXPECT_NE(a->InstanceId(), c->InstanceId());
}

// Each fragment gives the file, the JSON path inside it and the reason, so a content author can
// find the spot. Ids that would leave the assets folder or are not plain paths are refused with a
// reason of their own.
TEST_F(Templates, ContentErrorsNameTheFileAndJsonPath) {
    struct Case {
        const char* id;
        std::string fragment;
    } cases[] = {
        {"bad/unknown_type", "assets/bad/unknown_type.json: /components/0/type: unknown component type \"NoSuchThing\""},
        {"bad/unknown_field", "assets/bad/unknown_field.json: /components/0/colour: unknown field"},
        {"bad/wrong_value", "assets/bad/wrong_value.json: /components/0/value: expected a whole number, got a string"},
        {"bad/missing_asset", "assets/bad/missing_asset.json: /components/0/prefab: missing asset \"templates/nowhere\""},
        {"bad/bad_path", "assets/bad/bad_path.json: /components/0/target: no object at path \"NoChild\""},
        {"bad/syntax", "assets/bad/syntax.json: not valid JSON"},
        {"bad/escape", "would leave " + TestAssetsRoot()},
        {"../outside", "would leave " + TestAssetsRoot()},
        {"/etc/passwd", "not a plain path"},
        {"bad/absent", "assets/bad/absent.json: file not found"},
        {"bad/typed_mismatch", "assets/bad/typed_mismatch.json: /components/0/target: a Probe does not fit this reference"},
    };
    // The same message has to reach the caller's string and the error log, because callers may
    // leave the string out, as the last load of this test does.
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(engine->Assets().LoadAny(c.id, &error), nullptr) << c.id;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.id << " gave: " << error;
        EXPECT_TRUE(log.Contains(c.fragment, LogLevel::Error)) << c.id;
    }
    // A failed load is reported once and not retried.
    int before = log.Count(LogLevel::Error);
    engine->Assets().LoadAny("bad/unknown_type");
    EXPECT_EQ(log.Count(LogLevel::Error), before);
}

// The second Probe refers to its own object by component type. The lookup gives the first match on
// that object, so the reference does not end up at the Probe that holds it.
TEST_F(Templates, ReferencesCanNameAComponentTypeOnTheObject) {
    Template* t = engine->Assets().Load<Template>("templates/typed");
    ASSERT_NE(t, nullptr);
    auto probes = t->Root().GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[1]->other.Get(), probes[0]);  // the first Probe on the root
}

TEST_F(Templates, InstantiateWithoutTemplateWarnsAndReturnsNull) {
    // The cast says which kind of source is meant. Instantiate is also called with live objects,
    // and a bare nullptr would not tell the two apart.
    EXPECT_EQ(Instantiate(static_cast<const Template*>(nullptr)), nullptr);
    EXPECT_TRUE(log.Contains("no template", LogLevel::Warning));
}

// Reuses the template setup, since scenes place templates and Probe components.
class Scenes : public Templates {};

TEST_F(Scenes, LoadsByBuildIndexWithNestedTemplatesAndSceneReferences) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    Scene& s = engine->ActiveScene();
    EXPECT_EQ(s.BuildIndex(), 0);
    EXPECT_FLOAT_EQ(s.Settings()["navigation"]["agentRadius"].get<float>(), 0.4f);
    SceneObject* box = engine->Find("World/Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTransform().LocalPosition(), Vector3(5, 0, 0));  // the scene overrides the stored pose
    EXPECT_EQ(box->CompareTag("Prop"), true);
    auto* controller = engine->Find("GameController")->GetComponent<Probe>();
    // A reference in the scene file leads to the box that was placed in the scene, not to the
    // template it was made from.
    EXPECT_EQ(controller->target.Get(), box);
    EXPECT_EQ(engine->FindWithTag("GameController"), engine->Find("GameController"));
}

TEST_F(Scenes, LoadIsDeferredToTheEndOfTheFrameAndReloadRecreatesObjects) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    // A Ref turns false once its object is destroyed, so it can be tested after the load, when a
    // plain pointer would dangle.
    Ref<SceneObject> first(engine->Find("GameController"));
    SceneObject* keeper = engine->CreateObject("Keeper");
    keeper->AddComponent<Probe>()->label = "keeper";
    // Without this call the keeper would go with the old scene.
    DontDestroyOnLoad(keeper);
    // Drops the hooks of the setup above, so the loop below looks just at what the scene change
    // caused.
    Calls().clear();

    // Only notes the request; the change happens when the frame ends.
    engine->LoadScene(1);
    EXPECT_TRUE(first);  // still the old scene during this frame
    Frame();
    EXPECT_FALSE(first);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    EXPECT_NE(engine->Find("Second"), nullptr);
    EXPECT_NE(engine->Find("Keeper"), nullptr);  // survived
    // rfind with position 0 tests whether the entry starts with the text, so npos means the keeper
    // was not destroyed.
    for (auto& c : Calls()) EXPECT_EQ(c.rfind("keeper.OnDestroy", 0), std::string::npos);

    Ref<SceneObject> second(engine->Find("Second"));
    // The index stays at 1, so the proof of a real reload is that the old Second is gone while a
    // lookup finds a new one.
    engine->ReloadScene();
    Frame();
    EXPECT_FALSE(second);
    EXPECT_NE(engine->Find("Second"), nullptr);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
}

TEST_F(Scenes, TimeSinceLevelLoadRestartsWithTheScene) {
    // Lets a second pass before the load, so a clock that was not restarted would read more than
    // one second instead of the single 1/60 frame.
    engine->Advance(1.0f);
    ASSERT_TRUE(engine->LoadSceneNow(0));
    Frame();
    EXPECT_NEAR(Time::TimeSinceLevelLoad(), 1.0f / 60.0f, 1e-5f);
}

TEST_F(Scenes, AMissingSceneIsAnErrorAndLeavesAnEmptyScene) {
    EXPECT_FALSE(engine->LoadSceneNow(7));
    EXPECT_TRUE(log.Contains("build index 7", LogLevel::Error));
    EXPECT_FALSE(engine->LoadSceneNow("scenes/none"));
    EXPECT_TRUE(log.Contains("assets/scenes/none.json: file not found", LogLevel::Error));
    // After a failed load there is still an active scene to ask, just one without objects.
    EXPECT_EQ(engine->ActiveScene().RootCount(), 0);
}
}  // namespace
