#pragma once
// A headless world for NPC tests: every game type, real physics, navigation,
// animation, a silent audio device and a headless renderer, with a square
// ground centred on the origin (its top at y = 0) and its navigation mesh.
#include "game/ContentTextures.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "support/GameFixture.h"

class NpcWorld : public GameFixture {
protected:
    // A ground `groundSize` units square, baked into the navigation mesh.
    void SetUpWorld(float groundSize) {
        RegisterAnimTypes();
        RegisterNavTypes();
        RegisterRenderAssets(engine->Assets());
        RegisterContentTextures(engine->Assets());
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<NavigationSystem>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        engine->AddModule(std::make_unique<AudioSystem>(AudioOptions{AudioOptions::Device::Silent}));
        engine->AddModule(RenderModule::Headless());
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->GetTransform().SetLocalScale({groundSize, 1, groundSize});
        ground->AddComponent<BoxCollider>();
        engine->Module<NavigationSystem>()->Bake();
    }
    // An asset made in code under "test/<id>".
    template <class T>
    T* Add(const std::string& id) {
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
};
