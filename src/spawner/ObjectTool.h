#pragma once
// The aim of the remover and freeze tools. Every frame while the player's
// hands are free it sweeps a 2-unit box from its camera's screen centre, at
// most 5 units out, and outlines the spawned object the box first touches:
// that object (`obj`) is what the use control acts on.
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

private:
    void DropAim();
};
