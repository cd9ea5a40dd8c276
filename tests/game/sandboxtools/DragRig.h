#pragma once
// The tools' world with the drag tool in hand and the undo history
// listening: input events can be injected, the camera stands at eye height
// (1.5 units) looking at the sky.
#include "../tools/ToolRig.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SpringJoint.h"
#include "sandboxtools/DragTool.h"
#include "sandboxtools/UndoControls.h"
#include "sandboxtools/UndoHistory.h"

class DragRig : public ToolRig {
protected:
    void SetUp() override {
        ToolRig::SetUp();
        auto in = std::make_unique<InputModule>();
        input = in.get();
        engine->AddModule(std::move(in));
        SceneObject* o = engine->CreateObject("DragTool");
        drag = o->AddComponent<DragTool>();
        drag->camera = camera->GetComponent<Camera>();
        // Each case starts from an empty history, whatever cases before it did.
        UndoHistory::Get().Clear();
        UndoHistory::Get().Install();
        for (int n = 0; n < 120 && !spawner->StartUpDone(); ++n) Frames(1);
        ASSERT_TRUE(spawner->StartUpDone());
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Where the spring's anchor on the held body is now.
    Vector3 AnchorNow() const {
        SpringJoint* s = drag->Spring();
        return s ? s->GetTransform().TransformPoint(s->Anchor()) : Vector3();
    }
    // A crate on the ground 3 units ahead, picked up with the drag tool
    // and lifted to eye height (the camera turned level).
    SceneObject* HoldCrate() {
        spawner->SelectToolType(3);
        SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
        Look({0, 0.5f, 3});
        EXPECT_TRUE(drag->Hold(true));
        Look({0, 1.5f, 3});
        return crate;
    }

    InputModule* input = nullptr;
    DragTool* drag = nullptr;
};
