#pragma once
// The aim of the remover and freeze tools. Every frame while the player's
// hands are free it sweeps a 2-unit box from its camera's screen centre, at
// most 5 units out, and outlines the spawned object the box first touches:
// that object (`obj`) is what the use control acts on.
//
// Static scenery (the ground, the walls, the level's blocks: colliders
// without a body that belong to no spawned object) can never be removed or
// frozen, so the sweep passes over it to a spawned object further along,
// within reach, that stands nearer than where the crosshair's own line
// meets scenery and that the camera sees: from the third-person camera's
// height the box meets the ground a few metres ahead, and the objects
// standing beyond it that the crosshair is on are still the ones aimed. A
// wall between, or a crosshair resting on the ground in front of an
// object, leaves it alone. With no such object the scenery is what the
// sweep touched.
//
// The aim only changes when the sweep touches a different collider than the
// last time (`prevObj`, never cleared): moving straight from one object to
// another drops the first one's outline and outlines nothing until the aim
// has passed over some other collider, and looking away at the sky and back
// at the same collider changes nothing.
//
// It also hands the tools' authored content to every Freeze: the icy
// material (GetFreezeMaterial) and the burst template made where an object
// thaws (GetUnfreezeParticle), both set by the creation hook.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Camera;
class Material;
class ObjectForSpawn;
class SceneObject;
class Template;
struct RaycastHit;

class ObjectTool : public Component {
public:
    // Edge of the swept cube and how far it travels, in world units.
    static constexpr float kHalfExtent = 1.0f;
    static constexpr float kReach = 5.0f;

    LayerMask obstacleMask = LayerMask::DefaultQuery();
    // The aim's camera; the main camera while unset.
    Ref<Camera> camera;
    Color color = Color::yellow();
    AssetRef<Material> freezeMaterial;
    AssetRef<Template> unfreezeParticle;

    // The aimed, outlined object, or null. Other code reads it; the use
    // control clears it when it removes the object.
    Ref<ObjectForSpawn> obj;
    // The object of the collider the sweep touched last.
    Ref<SceneObject> prevObj;

    // Content of the newest aim's creation hook (null before one, and again
    // once that aim is destroyed). Assets live as long as their engine.
    static Material* GetFreezeMaterial();
    static Template* GetUnfreezeParticle();

    // True while the player holds no weapon: the tools are in hand. The weapon
    // HUD writes it (as WeaponHUD::IsTool); it lives here, below the HUD, so
    // the aim can read it. True at start.
    static bool toolHand;

    void OnCreate() override;
    void OnDestroy() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;

    // How far short of an object's touched point the line of sight stops,
    // so the ground it stands on does not count as in the way.
    static constexpr float kSightMargin = 0.1f;

private:
    void DropAim();
    // The collider the aim touches along `ray` (see above); false for none.
    bool Sweep(const Ray& ray, RaycastHit& out) const;
    bool InSight(Vector3 from, Vector3 point) const;
    // How far along a line the first scenery is (`length` when none is).
    float SceneryAlong(Vector3 from, Vector3 direction, float length) const;
    static bool IsScenery(const RaycastHit& hit);
};
