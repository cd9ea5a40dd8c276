#pragma once
// The free camera: flies the camera it sits on. Mouse look while the right
// mouse button is held (or always, with lookAlways), WASD to fly along the
// view, space and left control (or e and c) up and down, left shift faster.
// It also drives the spawner from the keyboard: the fire button spawns, the
// wheel or [ and ] step through the props.
//
// The camera is a sphere of `radius` that stays out of static scenery
// (colliders without a physics body): each move is swept against it and
// slides along what it meets, so it cannot fly into the ground or walls.
// Bodies (spawned props, NPCs) do not stop it.
//
// Spectator mode: when the same object carries an orbit camera that follows
// a player, the orbit camera drives the view and this one only drives the
// spawner; `spectatorKey` switches between following the player and flying
// free (the flight starts where the orbit camera was). Either way the one
// camera object is the main camera the spawner and the tools aim from.
#include <string>

#include "platform/scene/Component.h"

class FreeCamera : public Component {
public:
    float moveSpeed = 8.0f;         // units per second
    float sprintMultiplier = 3.0f;
    float lookSpeed = 0.2f;         // degrees per pixel
    bool lookAlways = false;
    bool drivesSpawner = true;
    float radius = 0.3f;            // of the sphere kept out of static scenery, units
    bool collides = true;
    std::string spectatorKey = "f";

    // Whether this camera flies (spectating, or no orbit camera with a
    // player beside it) rather than the orbit camera following the player.
    bool Spectating() const;
    // Switches to flying free (true) or back to following the player; false
    // when there is no orbit camera with a player to follow.
    bool SetSpectating(bool on);

    void OnStart() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;
    // "NextItem" and "PreviousItem" step through the props (HUD buttons).
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;

    // Moves the camera by `delta` as far as static scenery lets it, sliding
    // along surfaces; returns where it ended.
    Vector3 Fly(Vector3 delta);

private:
    float yaw_ = 0, pitch_ = 0;
    bool spectating_ = false;
    void TakeOverView();
    void FlyTick();
    void DriveSpawner();
    void StepCatalogue(int step);
};
