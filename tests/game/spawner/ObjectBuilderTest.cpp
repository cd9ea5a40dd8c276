/*
 * Checks what equipping a template puts on its root so that copies can be previewed and spawned.
 * The first tests take a template the asset store has already equipped and a bare object with
 * nothing to measure. The later ones build templates from JSON and call ObjectBuilder::Equip
 * themselves, so each case decides which colliders exist beforehand. BoundsCalculator holds the
 * measured size, while ObjectForSpawn holds the colliders and bodies.
 */
#include <nlohmann/json.hpp>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/MeshRenderer.h"
#include "spawner/BoundsCalculator.h"
#include "spawner/ObjectBuilder.h"
#include "spawner/ObjectForSpawn.h"
#include "support/SpawnerRig.h"

namespace {
class Builder : public SpawnerRig {};

TEST_F(Builder, EquipsATemplateAsItLoads) {
    auto* t = engine->Assets().Load<Template>("templates/props/sandbag");
    // Stops here on a failed load, because the next line dereferences the template.
    ASSERT_NE(t, nullptr);
    SceneObject& root = t->Root();
    EXPECT_EQ(root.GetComponent<ObjectBuilder>(), nullptr);  // removed after its work
    auto* bounds = root.GetComponent<BoundsCalculator>();
    ASSERT_NE(bounds, nullptr);
    // The merged box of the two renderers: 1.2 wide, 0.5 tall, 0.6 deep.
    EXPECT_NEAR(bounds->boundsSize.x, 1.2f, 1e-3f);
    EXPECT_NEAR(bounds->boundsSize.y, 0.5f, 1e-3f);
    EXPECT_NEAR(bounds->boundsSize.z, 0.6f, 1e-3f);
    auto* box = root.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(root.GetComponent<PhysicsBody>(), nullptr);
    auto* spawn = root.GetComponent<ObjectForSpawn>();
    ASSERT_NE(spawn, nullptr);
    // One fitted box and one body, each listed once: a second entry would mean that equipping had
    // added or collected a part twice.
    EXPECT_EQ(spawn->collider.size(), 1u);
    EXPECT_EQ(spawn->rigidbody.size(), 1u);
    // Copies preview and spawn like any other template.
    SceneObject* copy = Instantiate(t, Vector3{0, 1, 3}, Quaternion::identity());
    copy->GetComponent<ObjectForSpawn>()->SetPreview(true);
    EXPECT_TRUE(copy->GetComponent<PhysicsBody>()->IsKinematic());
}

TEST_F(Builder, BoundsWithoutRenderersWarnAndChangeNothing) {
    SceneObject* o = engine->CreateObject("empty");
    auto* b = o->AddComponent<BoundsCalculator>();
    b->CalculateBounds();
    EXPECT_TRUE(log.Contains("No renderers found to calculate bounds.", LogLevel::Warning));
    // The size keeps its starting value of one on each axis instead of collapsing to zero.
    EXPECT_EQ(b->boundsSize, Vector3::one());
    o->GetTransform().SetPosition({1, 2, 3});
    // The object moved after the calculation, so the centre must come from the transform at the
    // time of the call, not from a stored position.
    EXPECT_EQ(b->GetBounds().center, Vector3(1, 2, 3));
}
}  // namespace

namespace {
class BuilderColliders : public SpawnerRig {};

// Builds a template from JSON text, as the asset loader would, and equips it.
std::unique_ptr<Template> Equipped(Engine& engine, const std::string& json) {
    // The hierarchy has to be built before Equip runs on its root. The caller owns the result, and
    // references into the template last only as long as that pointer.
    auto t = std::make_unique<Template>();
    SceneLoader::BuildTemplate(*t, nlohmann::json::parse(json), "templates/test", engine.Assets());
    ObjectBuilder::Equip(t->Root());
    return t;
}

TEST_F(BuilderColliders, TheFittedBoxIsAddedOnlyWhenTheTemplateHasNoColliderAtAll) {
    const std::string model = R"({"name":"Model","components":[{"type":"MeshRenderer","mesh":"builtin/mesh/box"}]})";
    struct Case {
        const char* name;
        std::string json;
        size_t colliders;  // after equipping, anywhere in the hierarchy
        bool boxOnRoot;
    };
    // The model carries a renderer but no collider, so every total is one: 0 + 1 fitted box in the
    // first case, 1 + 0 in the others. The last case has a box on the root too, but it is the
    // template's own.
    const Case cases[] = {
        {"none", R"({"name":"P","components":[{"type":"ObjectBuilder","BuildObjectItem":true}],"children":[)" + model + "]}", 1, true},
        {"a sphere on the root",
         R"({"name":"P","components":[{"type":"ObjectBuilder","BuildObjectItem":true},{"type":"SphereCollider"}],"children":[)" +
             model + "]}",
         1, false},
        {"a box on a child",
         R"({"name":"P","components":[{"type":"ObjectBuilder","BuildObjectItem":true}],"children":[{"name":"Hit","components":[{"type":"BoxCollider"}]},)" +
             model + "]}",
         1, false},
        {"a box on the root",
         R"({"name":"P","components":[{"type":"ObjectBuilder","BuildObjectItem":true},{"type":"BoxCollider"}],"children":[)" +
             model + "]}",
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Equipped(*engine, c.json);
        SceneObject& root = t->Root();
        EXPECT_EQ(root.GetComponentsInChildren<Collider>(true).size(), c.colliders);
        EXPECT_EQ(root.GetComponent<BoxCollider>() != nullptr, c.boxOnRoot);
        // A failed assertion ends the whole test, so the cases after this one would not run.
        ASSERT_NE(root.GetComponent<ObjectForSpawn>(), nullptr);
        // For the box on a child the root has no collider, yet the list must still hold one: it is
        // gathered from the hierarchy, not just from the root.
        EXPECT_EQ(root.GetComponent<ObjectForSpawn>()->collider.size(), c.colliders);
        EXPECT_NE(root.GetComponent<PhysicsBody>(), nullptr);
    }
}
}  // namespace
