#pragma once
// The spawner world with the tools: navigation and animation for NPCs, the
// camera raised to eye height (1.5 units) looking up at the sky (so nothing
// is aimed while a test puts its objects down), and the tools' aim with the
// level's freeze material and thaw burst, wired to the spawner.
//
// The aim's box is 2 units high, so from eye height it meets the ground
// 0.5 units below the camera: tests look at objects level, not down at them.
#include "platform/anim/AnimationSystem.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/scene/Template.h"
#include "hud/WeaponHUD.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectTool.h"
#include "support/SpawnerRig.h"

class ToolRig : public SpawnerRig {
protected:
    static constexpr Vector3 kSky{0, 30, 2};
    // Ground 2.5 units ahead: scenery, touched but never aimed.
    static constexpr Vector3 kGroundAhead{0, 0, 2.5f};

    void SetUp() override {
        SpawnerRig::SetUp();
        engine->AddModule(std::make_unique<NavigationSystem>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        Build();
        engine->Module<NavigationSystem>()->Bake();
        camera->GetTransform().SetPosition({0, 1.5f, 0});
        Aim(kSky);
        SceneObject* aimObj = engine->CreateObject("ToolAim");
        aimObj->SetActive(false);
        aim = aimObj->AddComponent<ObjectTool>();
        aim->obstacleMask = LayerMask::Only(0) | LayerMask::Only(10);
        aim->color = Color(1, 0.8f, 0.2f, 1);
        aim->freezeMaterial = engine->Assets().Load<Material>("materials/freeze");
        aim->unfreezeParticle = engine->Assets().Load<Template>("templates/tools/unfreeze_burst");
        aimObj->SetActive(true);
        spawner->objectTool = aim;
    }

    // A copy of a template standing at `at`, settled for a few frames.
    SceneObject* Place(const std::string& id, Vector3 at) {
        Template* t = engine->Assets().Load<Template>(id);
        EXPECT_NE(t, nullptr) << id;
        SceneObject* o = t ? Instantiate(t, at, Quaternion::identity()) : nullptr;
        Frames(2);
        return o;
    }
    // Turns the camera to `at` and lets the aim follow for a frame.
    void Look(Vector3 at) {
        Aim(at);
        Frames(1);
    }
    static bool Outlined(SceneObject* o) {
        auto* s = o ? o->GetComponent<ObjectForSpawn>() : nullptr;
        return s && s->outline && s->outline->Enabled();
    }
    // Root objects of the active scene with this name.
    std::vector<SceneObject*> Roots(const std::string& name) {
        std::vector<SceneObject*> out;
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i)
            if (SceneObject* r = engine->ActiveScene().Root(i); r->name == name && !r->IsDestroying())
                out.push_back(r);
        return out;
    }
    static const Material* FirstMaterial(SceneObject* o) {
        auto* r = o->GetComponentInChildren<MeshRenderer>();
        return r ? r->DrawnMaterial(0) : nullptr;
    }

    ObjectTool* aim = nullptr;
};
