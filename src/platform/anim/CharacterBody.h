#pragma once
// A character drawn from primitive parts that ride on the bones of the rig
// on the same object: a pelvis, belly and chest, neck, head with a nose (so
// the facing reads at a glance) and hair, capsule limbs, box hands and shoes.
// One SkinnedMeshRenderer (added when missing) draws every part with four
// material slots: 0 skin, 1 shirt, 2 trousers, 3 shoes; the slots are the
// renderer's own copies, coloured from the fields below.
//
// Dress() runs at creation when the rig has bones; call it again after
// Build() or a colour change. Headless runs use it the same way (the null
// renderer draws nothing).
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class HumanoidRig;
class SkinnedMeshRenderer;

class CharacterBody final : public Component {
public:
    Color skin{0.86f, 0.68f, 0.55f, 1};
    Color shirt{0.25f, 0.4f, 0.7f, 1};
    Color trousers{0.2f, 0.22f, 0.28f, 1};
    Color shoes{0.12f, 0.1f, 0.09f, 1};

    // (Re)builds the parts on the rig's bones; false when there is no rig with bones.
    bool Dress();
    SkinnedMeshRenderer* Renderer() const;

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;
};
