#pragma once
// The free camera: flies the camera it sits on. Mouse look while the right
// mouse button is held (or always, with lookAlways), WASD to fly along the
// view, space and left control (or e and c) up and down, left shift faster.
// It also drives the spawner from the keyboard: the fire button spawns, the
// wheel or [ and ] step through the props.
#include "platform/scene/Component.h"

class FreeCamera : public Component {
public:
    float moveSpeed = 8.0f;         // units per second
    float sprintMultiplier = 3.0f;
    float lookSpeed = 0.2f;         // degrees per pixel
    bool lookAlways = false;
    bool drivesSpawner = true;

    void OnStart() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;
    // "NextItem" and "PreviousItem" step through the props (HUD buttons).
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;

private:
    float yaw_ = 0, pitch_ = 0;
    void StepCatalogue(int step);
};
