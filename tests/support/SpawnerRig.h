/*
 * Gives each spawner test an engine with its own preferences file, then builds a scene around one
 * spawner on request. SetUp prepares the modules and assets but places no objects; a test calls
 * Build for those, then aims the camera, runs frames and looks up catalogue entries or counts what
 * appeared. The engine owns the camera and the spawner, so the two raw pointers are null until
 * filled and must not be used once TearDown has destroyed the engine.
 */
#pragma once
// A small world for spawner tests: real physics, a headless renderer, a
// ground, a camera tagged "MainCamera" at (0, 1, 0) looking along +z, the
// group registry, a lightning bolt and a spawner with the real catalogue.
#include <filesystem>

#include "game/ContentTextures.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/Material.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/store/Prefs.h"
#include "ai/GroupManager.h"
#include "spawner/ObjectSpawner.h"
#include "support/GameFixture.h"

class SpawnerRig : public GameFixture {
protected:
    // The base SetUp has to come first: it resets the process state and makes the engine that the
    // assets and modules below are added to.
    void SetUp() override {
        GameFixture::SetUp();
        // The process id and test name keep runs in parallel processes apart. A file left under
        // the same name is removed before opening, so no earlier values are read.
        prefsFile = std::filesystem::temp_directory_path() /
                    ("spawner-prefs-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(prefsFile);
        Prefs::Open(prefsFile);
        Screen::Set(1280, 720);
        RegisterRenderAssets(engine->Assets());
        RegisterContentTextures(engine->Assets());
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<AudioSystem>(AudioOptions{AudioOptions::Device::Silent}));
        engine->AddModule(RenderModule::Headless());
    }
    // The engine goes first, while the preferences are still open; the file is removed only after
    // it is closed.
    void TearDown() override {
        GameFixture::TearDown();
        Prefs::Close();
        std::filesystem::remove(prefsFile);
    }

    // Builds the world; the spawner's start-up routine runs in the first frames.
    void Build(bool startFrames = true) {
        SceneObject* ground = engine->CreateObject("Ground");
        ground->SetTag("Ground");
        // One unit high and centred at y = -0.5, the ground has its top at y = 0; it reaches from
        // -50 to 50 in x and z.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->GetTransform().SetLocalScale({100, 1, 100});
        ground->AddComponent<BoxCollider>();
        camera = engine->CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->GetTransform().SetPosition({0, 1, 0});
        camera->AddComponent<Camera>();
        engine->CreateObject("GameController")->AddComponent<GroupManager>();
        SceneObject* boltObj = engine->CreateObject("Lightning");
        auto* bolt = boltObj->AddComponent<LightningBolt>();
        bolt->startObject = engine->CreateObject("BoltStart");
        bolt->endObject = engine->CreateObject("BoltEnd");
        boltObj->SetActive(false);
        SceneObject* spawnerObj = engine->CreateObject("Spawner");
        // Kept inactive until the catalogue, bolt, material and mask are set, so activation finds
        // them in place.
        spawnerObj->SetActive(false);
        spawner = spawnerObj->AddComponent<ObjectSpawner>();
        for (const char* id : {"wooden_crate", "metal_crate", "plank", "ball", "traffic_cone", "brick_stack",
                               "red_barrel", "mine"})
            spawner->propsObjects.push_back(engine->Assets().Load<ObjectData>(std::string("catalogue/props/") + id));
        spawner->lightingBolt = bolt;
        spawner->dissolveMaterial = engine->Assets().Load<Material>("materials/dissolve");
        spawner->obstacleMask = LayerMask::Only(0) | LayerMask::Only(8);
        spawnerObj->SetActive(true);
        if (startFrames) Frames(3);
    }
    void Frames(int n) { engine->RunFrames(n, 1.0f / 60.0f); }
    void Aim(Vector3 at) { camera->GetTransform().LookAt(at); }
    // Matches the entry's Name, not the asset id it was loaded by, and returns null when none
    // fits.
    ObjectData* Entry(const std::string& name) {
        for (auto& e : spawner->propsObjects)
            if (e->Name == name) return e.Get();
        return nullptr;
    }
    // Counts root objects on layer 0 only; a match parented under another object or on another
    // layer is left out.
    int CountNamed(const std::string& name) {
        int n = 0;
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i)
            n += engine->ActiveScene().Root(i)->name == name && engine->ActiveScene().Root(i)->Layer() == 0;
        return n;
    }

    std::filesystem::path prefsFile;
    SceneObject* camera = nullptr;
    ObjectSpawner* spawner = nullptr;
};
