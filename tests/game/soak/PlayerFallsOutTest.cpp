// The player's character thrown out of the level: the physics world removes
// what falls below the kill height, but the character is not removed with
// it (the game would go on without one). It dies where it fell, and the
// level restarts as after any death; anything else is still removed.
#include "health/PlayerHealth.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameFixture.h"

namespace {
class FallOut : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->CreateObject("Physics Settings")->AddComponent<PhysicsSettings>()->SetKillHeight(-30);
    }
    SceneObject* Falling(const char* name, float y) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition({70, y, 0});
        o->AddComponent<CapsuleCollider>();
        o->AddComponent<PhysicsBody>()->SetMass(70);
        return o;
    }
};

TEST_F(FallOut, TheCharacterDiesWhereItFellAndStaysWhileACrateIsRemoved) {
    CheckCapture checks;  // the character here has no HUD to draw on
    SceneObject* character = Falling("Player", -29.5f);
    auto* health = character->AddComponent<PlayerHealth>();
    SceneObject* crate = Falling("Crate", -29.5f);
    Ref<SceneObject> characterRef(character), crateRef(crate);
    engine->RunFrames(30);
    EXPECT_FALSE(crateRef) << "what falls out of the level is removed";
    ASSERT_TRUE(characterRef) << "the character is not removed";
    EXPECT_TRUE(health->IsKilled()) << "it dies of the fall";
    PhysicsBody* body = character->GetComponent<PhysicsBody>();
    EXPECT_TRUE(body->IsKinematic()) << "and stays where it fell";
    float y = character->GetTransform().Position().y;
    engine->RunFrames(60);
    EXPECT_NEAR(character->GetTransform().Position().y, y, 1e-3f);
    EXPECT_GT(y, -31.0f);
}
}  // namespace
