#pragma once
// The player's world with the weapons: the player template, a game
// controller that records the alerts it hears, the weapon templates, and
// small targets that record what the shots do to them.
#include <string>
#include <vector>

#include "game/player/PlayerWorld.h"
#include "health/HealthManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"

// Hears the NPCs' alert sweep on the game controller.
class AlertRecorder : public Component {
public:
    std::vector<Vector3> alerts;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name != "RootAlertNearby") return Component::ReceiveMessage(name, arg);
        if (const Vector3* at = arg.As<Vector3>()) alerts.push_back(*at);
        return true;
    }
};

// Something that hears the upward hit message without being hurt by it.
class HitListener : public Component {
public:
    std::vector<HealthManager::DamageInfo> hits;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name != "HitCallback") return Component::ReceiveMessage(name, arg);
        if (const auto* info = arg.As<HealthManager::DamageInfo>()) hits.push_back(*info);
        return true;
    }
};

// Something that can be hurt, keeping the damage it took.
class DamageRecorder : public HealthManager {
public:
    float taken = 0;
    void TakeDamage(Vector3, Vector3, float damage, Collider*, SceneObject*) override { taken += damage; }
};

class WeaponWorld : public PlayerWorld {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        PlayerWorld::SetUp();
        SceneObject* gc = engine->CreateObject("GameController");
        gc->SetTag("GameController");
        alerts = gc->AddComponent<AlertRecorder>();
        screenHud = engine->CreateObject("ScreenHUD");  // weapons look for it
        SpawnPlayer({0, 0, 0});
        shoot = player->GetComponent<ShootBehaviour>();
        ASSERT_TRUE(shoot);
        shoot->shotErrorRate = 0;  // every shot straight along the camera
    }

    // A copy of a weapon template lying at `at`.
    InteractiveWeapon* Weapon(const std::string& name, Vector3 at = {5, 0.3f, 5}) {
        auto* t = engine->Assets().Load<Template>("templates/weapons/" + name);
        EXPECT_TRUE(t) << name;
        SceneObject* o = t ? Instantiate(t, at, Quaternion::identity()) : nullptr;
        return o ? o->GetComponent<InteractiveWeapon>() : nullptr;
    }
    // A weapon handed straight to the player (the spawner's way).
    InteractiveWeapon* Held(const std::string& name) {
        InteractiveWeapon* w = Weapon(name);
        if (w) w->PickUp(true);
        return w;
    }
    // A static box of `size` centred at `at`.
    SceneObject* Box(const std::string& name, Vector3 at, Vector3 size) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }

    void Run(float seconds) { engine->Advance(seconds, kFrame); }
    // Frames until `seconds` passed, noting the game time of every shot.
    std::vector<float> ShotTimes(float seconds) {
        std::vector<float> times;
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            const int before = shoot->shotsFired;
            engine->Frame(kFrame);
            if (shoot->shotsFired > before) times.push_back(Time::GameTime());
        }
        return times;
    }
    int Voices() { return AudioSystem::Active()->GetMixer().ActiveVoices(); }
    template <class F>
    int CountObjects(F&& match) {
        int n = 0;
        for (ParticleEffect* p : engine->FindObjectsOfType<ParticleEffect>())
            if (match(p->Owner())) ++n;
        return n;
    }
    int Sparks() {
        return CountObjects([](SceneObject& o) { return o.name.rfind("Sparks", 0) == 0 && !o.IsDestroying(); });
    }

    ShootBehaviour* shoot = nullptr;
    AlertRecorder* alerts = nullptr;
    SceneObject* screenHud = nullptr;
};
