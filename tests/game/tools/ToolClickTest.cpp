// The tools through the real input path in the played level: a click on
// open ground acts with the tool in hand, the HUD's use button does the
// same, and the spawner's click still spawns.
#include "platform/render/Camera.h"
#include "platform/scene/Template.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectTool.h"
#include "support/PlayedLevel.h"

namespace {
class ToolClick : public PlayedLevel {
protected:
    // A crate standing 4 units ahead of the settled camera, level with its
    // aim, and outlined by the tools' aim.
    SceneObject* CrateAhead() {
        Frames(60);  // the camera settles behind the player
        Camera* cam = Camera::Main();
        Vector3 forward = cam->GetTransform().Forward();
        forward.y = 0;
        Vector3 at = cam->GetTransform().Position() + forward.Normalized() * 4.0f;
        at.y = 0.5f;
        SceneObject* crate =
            Instantiate(engine->Assets().Load<Template>("templates/props/wooden_crate"), at, Quaternion::identity());
        Frames(3);
        EXPECT_EQ(spawner->objectTool->obj.Get(), crate->GetComponent<ObjectForSpawn>());
        return crate;
    }
};

TEST_F(ToolClick, AClickActsWithTheToolInHandAndTheSpawnersClickStillSpawns) {
    struct Case {
        int tool;
        bool viaButton;
        bool removed;
        int spawned;
    };
    for (Case c : {Case{1, false, true, 0}, Case{1, true, true, 0}, Case{0, false, false, 1}}) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + (c.viaButton ? " by the REMOVE button" : " by a click"));
        ASSERT_NO_FATAL_FAILURE(Play());
        SceneObject* crate = CrateAhead();
        Ref<SceneObject> ref(crate);
        spawner->SelectToolType(c.tool);
        Frames(1);
        int before = LiveCopies();
        SceneObject* button = engine->Find("ToolHUD/UseRemover");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->ActiveInHierarchy(), c.tool == 1);
        Click(c.viaButton ? Centre(*button) : Vector2{640, 360});
        Frames(1);
        EXPECT_EQ(!ref, c.removed);
        EXPECT_EQ(LiveCopies() - before, c.spawned - (c.removed ? 1 : 0));
    }
}

TEST_F(ToolClick, TheFreezeButtonFreezesAndThawsWithoutAlsoClickingThrough) {
    ASSERT_NO_FATAL_FAILURE(Play());
    SceneObject* crate = CrateAhead();
    spawner->SelectToolType(2);
    Frames(1);
    SceneObject* button = engine->Find("ToolHUD/UseFreeze");
    ASSERT_TRUE(button && button->ActiveInHierarchy());
    Click(Centre(*button));
    auto* f = crate->GetComponent<Freeze>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isFreeze) << "one use per press: a click that also reached the world would thaw it again";
    Click(Centre(*button));
    EXPECT_FALSE(f->isFreeze);
}
}  // namespace
