#pragma once
// Holds the syringe model that the player shows while injecting. The level
// cannot author it inside the player's own template, so at start it moves
// `model` (hidden) into the right hand of the object tagged "Player", at
// `handPosition` and `handRotation` (Euler degrees) in the hand bone.
// Without a player or a rigged hand the model stays where it is and a
// warning says so.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class SyringeHand : public Component {
public:
    Ref<SceneObject> model;
    Vector3 handPosition;
    Vector3 handRotation;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override;
};
