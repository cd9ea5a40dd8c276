#pragma once
// The physics module: a Bullet world stepped on the main thread by the
// engine's physics steps. Each step it brings the simulation in line with the
// scene (new, removed, switched or re-layered colliders and bodies, scale
// changes, transforms moved by game code, kinematic poses), runs one Bullet
// step, writes dynamic poses back to their transforms and delivers collision
// and trigger events. Queries (see Physics.h) first take in the structural
// changes (see SyncStructure).
//
//   engine.AddModule(std::make_unique<PhysicsWorld>());
//
// Components find the world through Current(); without one they simply keep
// their settings.
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/EngineModule.h"

class Collider;
class PhysicsBody;
class Joint;
struct WorldImpl;

class PhysicsWorld final : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    const char* ModuleName() const override { return "physics"; }
    void PhysicsStep(float step) override;

    // The world of the running engine, or null.
    static PhysicsWorld* Current();

    Vector3 Gravity() const;
    void SetGravity(Vector3 g);
    // Below this world y a dynamic body is lost: its root object is
    // destroyed (see PhysicsSettings, which sets it from a scene). Minus
    // infinity, the default, removes nothing. `source` is who set it; only
    // that source clears it again.
    float KillHeight() const;
    void SetKillHeight(float y, const void* source = nullptr);
    void ClearKillHeight(const void* source = nullptr);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Brings the simulation in line with the scene without stepping: the
    // full pass a step makes, transforms moved by game code included.
    void Sync();
    // Only what was added, removed, switched or reshaped through the
    // components; what queries use before they run.
    void SyncStructure();

    // Registration, called by the components' enable and disable hooks.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(PhysicsBody& b);
    void Remove(PhysicsBody& b);
    void Add(Joint& j);
    void Remove(Joint& j);
    // A collider's shape, a body's settings or a joint's frame changed.
    void Changed(Collider& c);
    void Changed(PhysicsBody& b);
    void Changed(Joint& j);

    WorldImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<WorldImpl> impl_;
};
