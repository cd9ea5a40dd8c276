/*
 * Decides whether the on-screen controls take presses and whether they are shown. The finger
 * handler, start and each tick gather the flags, and Apply turns them into widget state.
 * touchSeen_ is never cleared, so touch mode stays on once entered.
 */
#include "TouchControls.h"

#include "health/PlayerHealth.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "platform/scene/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"

void TouchControls::VisitFields(FieldVisitor& v) {
    v("lookArea", lookArea);
    v("buttons", buttons);
    v("joystick", joystick);
}

void TouchControls::OnCreate() {
    // Heard while the frame's input is applied, before the UI routes that
    // finger: the first finger on the screen already lands on the look area.
    fingerHandler_ = Input::OnFingerDown([this](const Touch&, int) {
        touchSeen_ = true;
        Apply();
    });
}

void TouchControls::OnDestroy() { Input::RemoveFingerHandler(fingerHandler_); }

void TouchControls::OnStart() {
    touchScreen_ = Input::HasTouchScreen();
    player_.Reset(Engine::Get().FindWithTag("Player"));
    Apply();
}

void TouchControls::Tick() {
    if (Input::TouchCount() > 0 || Input::MouseActsAsFinger()) touchSeen_ = true;
    Apply();
    if (Joystick* j = joystick.Get(); j && !j->IsHeld())
        j->Push({Input::GetAxis("Move X"), Input::GetAxis("Move Y")});
}

void TouchControls::Apply() {
    if (Graphic* g = lookArea.Get()) g->raycastTarget = touchSeen_;
    bool keyboard = ThirdPersonOrbitCam::instance && ThirdPersonOrbitCam::instance->isPC;
    const SceneObject* player = player_.Get();
    const auto* health = player ? player->GetComponent<PlayerHealth>() : nullptr;
    // With no touch screen and no finger yet, keyboard mode hides the buttons; a later touch shows
    // them again. No camera counts as no keyboard, and no player or health as alive.
    bool show = (touchSeen_ || touchScreen_ || !keyboard) && !(health && health->IsKilled());
    // Apply runs every tick, so SetActive is called only on a change.
    if (SceneObject* b = buttons.Get(); b && b->ActiveSelf() != show) b->SetActive(show);
}
