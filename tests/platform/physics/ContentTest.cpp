// Physics components authored in JSON: loaded by type name, through the same
// checks as code, and simulated like hand-built ones.
#include "PhysicsFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/physics/HingeJoint.h"
#include "platform/scene/Template.h"

namespace {

// These tests build their own engine because the asset files must exist before a scene is loaded:
// SetUp makes the folders, the test calls Write, then Start, and only then loads. Until Start
// runs, engine is null.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The JSON names components by type string, so the types must be registered before any
        // load.
        RegisterPhysicsTypes();
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, which is why TearDown empties it.
        root = std::filesystem::temp_directory_path() / ("physics_content_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "templates");
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(root);
    }
    // The id carries its folder, so "scenes/yard" becomes root/scenes/yard.json. The temporary
    // stream closes at the end of the statement, so the text is written out before Write returns.
    void Write(const std::string& id, const std::string& text) { std::ofstream(root / (id + ".json")) << text; }
    void Start() {
        EngineOptions o;
        o.assetsRoot = root;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<PhysicsWorld>());
    }
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
    LogCapture log;
};

TEST_F(ContentTest, SceneWithBodiesCollidersAndAJointRuns) {
    Write("templates/crate", R"({"name": "Crate", "components": [
        {"type": "BoxCollider", "size": [1, 1, 1], "material": {"bounciness": 0.0}},
        {"type": "PhysicsBody", "mass": 5}]})");
    // Both floor triangles are wound to face up: for 0, 2, 1 the cross product of the edges (20,
    // 0, 20) and (20, 0, 0) is (0, 400, 0). The lamp's anchor, 2 above its own y of 4, lands
    // exactly on the Anchor body at 6.
    Write("scenes/yard", R"({"objects": [
        {"name": "Floor", "components": [{"type": "MeshCollider",
            "vertices": [[-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10]],
            "indices": [0, 2, 1, 0, 3, 2]}]},
        {"name": "Crate", "template": "templates/crate", "position": [0, 3, 0]},
        {"name": "Anchor", "position": [4, 6, 0], "components": [{"type": "PhysicsBody", "isKinematic": true}]},
        {"name": "Lamp", "position": [4, 4, 0], "components": [
            {"type": "SphereCollider", "radius": 0.3},
            {"type": "PhysicsBody"},
            {"type": "HingeJoint", "connectedBody": "Anchor", "anchor": [0, 2, 0], "axis": [0, 0, 1]}]}
    ]})");
    Start();
    ASSERT_TRUE(engine->LoadSceneNow("scenes/yard"));
    engine->Advance(2.0f, Engine::kPhysicsStep);
    SceneObject* crate = engine->Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetComponent<PhysicsBody>()->Mass(), 5.0f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f) << "landed on the authored mesh";
    auto* hinge = engine->Find("Lamp")->GetComponent<HingeJoint>();
    EXPECT_TRUE(hinge->IsBuilt());
    // The lamp starts straight below its pivot, so a working hinge leaves it where it is, while a
    // missing one would let it drop to the floor.
    EXPECT_NEAR(engine->Find("Lamp")->GetTransform().Position().y, 4.0f, 0.05f) << "hangs from its anchor";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // Reloading drops every body, collider, joint and contact of the old scene.
    engine->ReloadScene();
    engine->Frame(Engine::kPhysicsStep);
    engine->Advance(2.0f, Engine::kPhysicsStep);
    ASSERT_NE(engine->Find("Crate"), nullptr);
    EXPECT_NEAR(engine->Find("Crate")->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_TRUE(engine->Find("Lamp")->GetComponent<HingeJoint>()->IsBuilt());
}

TEST_F(ContentTest, BadAuthoredValuesAreRefusedWithTheObjectNamed) {
    // Each object breaks one rule: a box with no height, a negative mass, and a triangle that uses
    // the same vertex twice.
    Write("scenes/broken", R"({"objects": [
        {"name": "FlatBox", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]},
        {"name": "Feather", "components": [{"type": "SphereCollider"}, {"type": "PhysicsBody", "mass": -2}]},
        {"name": "Shard", "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 1, 1]],
                                           "indices": [0, 1, 1]}]}
    ]})");
    Start();
    ASSERT_TRUE(engine->LoadSceneNow("scenes/broken"));
    EXPECT_TRUE(log.Contains("\"FlatBox\"", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("\"Feather\"", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("\"Shard\"", LogLevel::Warning));
    // A refused value leaves the default in place rather than a clamped one, and the load as a
    // whole still succeeds.
    EXPECT_EQ(engine->Find("FlatBox")->GetComponent<BoxCollider>()->Size(), Vector3(1, 1, 1));
    EXPECT_EQ(engine->Find("Feather")->GetComponent<PhysicsBody>()->Mass(), 1.0f);
    engine->RunFrames(10);  // and the world runs
}

}  // namespace
