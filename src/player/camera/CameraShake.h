#pragma once
// Wobbles a camera's rotation. Each frame, with t the seconds since the
// level loaded times `frequency`, the camera turns a quarter of the way
// (per frame) towards
//   startRotation × Euler(shakeForce.x cos t, shakeForce.y sin t, shakeForce.z sin t) × strength
// where startRotation is the camera's own rotation of this frame (what the
// orbit or free camera set in its frame tick), or the one it had when the
// shake last wrote it when nothing else turned it since.
//
// `strength` scales the wobble and falls by `decay` per second towards 0;
// with the defaults (strength 1, no decay, frequency 1) the wobble is steady
// and slow. Explosions send the named message "ExplosionNearby" (a Vector3,
// the centre) to the main camera's object: the shake there gains
// 1 − distance / reach (capped at 1), the distance measured from the
// orbit camera's player, or from the camera when there is none. At strength
// 0 the camera is left alone.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class CameraShake : public Component {
public:
    Ref<SceneObject> camera;  // the camera to shake; none: this object
    Vector3 shakeForce;       // Euler amplitudes, degrees
    Quaternion startRotation = Quaternion::identity();
    float strength = 1;   // 0..1
    float decay = 0;      // strength lost per second
    float frequency = 1;  // of the wobble, radians per second
    float reach = 20;     // explosions farther than this (metres) do not shake

    // Adds to the strength (capped at 1); negative amounts are ignored.
    void Shake(float amount);
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void LateTick() override;

private:
    Transform* Target() const;
    Quaternion written_ = Quaternion::identity();
    bool wrote_ = false;
};
