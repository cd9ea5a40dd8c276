#pragma once
// The syringe gun's loaded syringe. The gun itself is an InteractiveWeapon
// in SYRINGE mode; this component remembers which catalogue syringe it
// fires (each dart asks for it when it is fired) and dresses the model in
// the chosen syringe's look.
#include "platform/scene/Component.h"

class MeshRenderer;
class ObjectData;

class SyringeGun : public Component {
public:
    Ref<MeshRenderer> syringe;      // the loaded syringe's model on the gun
    Ref<SceneObject> startSyringe;  // authored; nothing reads it
    ObjectData* syringeData = nullptr;  // a data asset: it lives for the run

    // Loads the gun: its darts carry `objData`'s effect, and the model takes
    // the materials (shared, not copied) of the first mesh renderer of the
    // entry's template. A null entry unloads it.
    void SetSyringe(ObjectData* objData);
    void VisitFields(FieldVisitor& v) override;
};
