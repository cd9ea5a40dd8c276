#pragma once
// A headless world for the player's tests: the NPC world (physics,
// animation, silent audio, headless renderer, a ground whose top is y = 0)
// with input, an orbit camera and the player template standing at the origin.
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Camera.h"
#include "player/AimBehaviour.h"
#include "player/BasicBehaviour.h"
#include "player/MoveBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "support/NpcWorld.h"

class PlayerWorld : public NpcWorld {
protected:
    void SetUp() override {
        NpcWorld::SetUp();
        engine->AddModule(std::make_unique<InputModule>());
        SetUpWorld(60);
    }
    InputModule& In() { return *InputModule::Current(); }

    // The player template at `at`, with the orbit camera following it.
    SceneObject* SpawnPlayer(Vector3 at = {0, 0, 0}) {
        auto* t = engine->Assets().Load<Template>("templates/player/player");
        EXPECT_TRUE(t) << "the player template loads";
        if (!t) return nullptr;
        player = Instantiate(t, at, Quaternion::identity());
        SceneObject* camObj = engine->CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->AddComponent<Camera>();
        cam = camObj->AddComponent<ThirdPersonOrbitCam>();
        cam->player = player;
        manager = player->GetComponent<BasicBehaviour>();
        move = player->GetComponent<MoveBehaviour>();
        aim = player->GetComponent<AimBehaviour>();
        body = player->GetComponent<PhysicsBody>();
        engine->Advance(0.1f);  // start hooks run, the body settles on the ground
        return player;
    }

    SceneObject* player = nullptr;
    ThirdPersonOrbitCam* cam = nullptr;
    BasicBehaviour* manager = nullptr;
    MoveBehaviour* move = nullptr;
    AimBehaviour* aim = nullptr;
    PhysicsBody* body = nullptr;
};
