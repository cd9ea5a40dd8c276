#pragma once
// A small world for the camera tests: real physics, input and UI modules, a
// headless renderer, a player tagged "Player" at the origin facing +z (its
// capsule on a child, as a character's colliders sit on its parts) and a
// camera object with a 60-degree camera and the orbit camera. One frame is
// 1/60 s. Walls are static boxes.
#include <gtest/gtest.h>

#include "platform/input/InputModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "support/GameFixture.h"

class CameraWorld : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Screen::Set(1280, 720);
        RegisterRenderAssets(engine->Assets());
        engine->AddModule(std::make_unique<PhysicsWorld>());
        auto in = std::make_unique<InputModule>();
        input = in.get();
        engine->AddModule(std::move(in));
        engine->AddModule(std::make_unique<UiSystem>());
        engine->AddModule(RenderModule::Headless());
    }

    // The player and the camera; `withOrbit` false leaves the orbit camera off
    // the camera object (a test adds its own).
    void Build(bool withOrbit = true) {
        player = engine->CreateObject("Player");
        player->SetTag("Player");
        SceneObject* body = engine->CreateObject("Body", player);
        body->GetTransform().SetLocalPosition({0, 1, 0});
        auto* capsule = body->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        cameraObj = engine->CreateObject("Main Camera");
        cameraObj->SetTag("MainCamera");
        camera = cameraObj->AddComponent<Camera>();
        if (withOrbit) orbit = cameraObj->AddComponent<ThirdPersonOrbitCam>();
    }

    SceneObject* Wall(Vector3 at, Vector3 size, bool trigger = false) {
        SceneObject* w = engine->CreateObject("Wall");
        w->GetTransform().SetPosition(at);
        w->GetTransform().SetLocalScale(size);
        w->AddComponent<BoxCollider>()->SetTrigger(trigger);
        return w;
    }

    void Frames(int n) { engine->RunFrames(n, 1.0f / 60.0f); }
    Vector3 CameraAt() const { return cameraObj->GetTransform().Position(); }

    InputModule* input = nullptr;
    SceneObject* player = nullptr;
    SceneObject* cameraObj = nullptr;
    Camera* camera = nullptr;
    ThirdPersonOrbitCam* orbit = nullptr;
};
