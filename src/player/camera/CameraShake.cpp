/*
 * Explosion messages and calls to Shake raise one strength value, which the late tick turns into a
 * wobble and then lowers. Between late ticks, written_ and wrote_ remember the rotation the shake
 * left, so the next one can tell its own turn from another component's.
 */
#include "CameraShake.h"

#include <cmath>

#include "ThirdPersonOrbitCam.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"

void CameraShake::VisitFields(FieldVisitor& v) {
    v("camera", camera);
    v("shakeForce", shakeForce);
    v("strength", strength, Between(0, 1));
    v("decay", decay, AtLeast(0));
    v("frequency", frequency, AtLeast(0));
    v("reach", reach, AtLeast(0));
}

Transform* CameraShake::Target() const { return camera ? &camera->GetTransform() : &GetTransform(); }

void CameraShake::OnCreate() { startRotation = Target()->Rotation(); }

void CameraShake::Shake(float amount) {
    if (amount > 0) strength = std::min(1.0f, strength + amount);
}

bool CameraShake::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "ExplosionNearby") {
        const Vector3* centre = arg.As<Vector3>();
        // A reach of zero cannot divide the distance below; the message still counts as handled.
        if (!centre || reach <= 0) return true;
        Vector3 from = Target()->Position();
        if (ThirdPersonOrbitCam* orbit = ThirdPersonOrbitCam::instance; orbit && orbit->player)
            from = orbit->player->GetTransform().Position();
        // With reach 20, a blast 5 away adds 0.75; one 30 away gives -0.5, which Shake ignores.
        Shake(1.0f - Vector3::Distance(from, *centre) / reach);
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void CameraShake::LateTick() {
    Transform* t = Target();
    Quaternion now = t->Rotation();
    // Another component turned the camera since the shake wrote it: that
    // turn is the rotation to wobble about.
    if (!wrote_ || !(now == written_)) startRotation = now;
    if (strength <= 0) {
        // Takes the last wobble off once; clearing wrote_ then keeps later frames from writing.
        if (wrote_) t->SetRotation(startRotation);
        wrote_ = false;
        return;
    }
    float s = Time::TimeSinceLevelLoad() * frequency;
    Vector3 e = Vector3{shakeForce.x * std::cos(s), shakeForce.y * std::sin(s), shakeForce.z * std::sin(s)} * strength;
    Quaternion target = startRotation * Quaternion::Euler(e);
    // When something else turned the camera, now equals startRotation and only a quarter of the
    // wobble shows; otherwise the quarters build up over frames.
    written_ = Quaternion::Lerp(wrote_ ? now : startRotation, target, 0.25f);
    t->SetRotation(written_);
    // The transform may store the rotation normalised: compare with what it holds.
    written_ = t->Rotation();
    wrote_ = true;
    strength = std::max(0.0f, strength - decay * Time::DeltaTime());
}
