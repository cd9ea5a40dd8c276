#pragma once
// The floating health bar over an NPC: shown at full strength on every hit
// or heal, it faces the camera, holds for half of `decayDuration`, fades out
// over the other half and hides. Its children "HUD" (the frame) and "Bar"
// (the level) are quads in the world, drawn with their own material copies.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Camera;
class MeshRenderer;

namespace EnemyAI {

class HealthBillboardManager : public Component {
public:
    float decayDuration = 2;

    void SetVisible();
    float DecayTimer() const { return decayTimer; }

    void OnStart() override;
    void LateTick() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void FindParts();
    void SetColour(Color c);

    Ref<Camera> m_Camera;
    Ref<MeshRenderer> hud;
    Ref<MeshRenderer> bar;
    float decayTimer = 0;
    Color originalColor = Color::white();
    Color noAlphaColor = Color(1, 1, 1, 0);
    bool found = false;
};

}  // namespace EnemyAI
