#pragma once
// The hurt-direction markers' keeper. The player's health sets it up at
// creation with the HUD panel, the marker template, how fast markers fade
// and the player; no hit of the player draws a marker today, so it holds the
// four values and shows nothing.
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"

class HurtHUD : public Component {
public:
    Ref<SceneObject> canvas;
    AssetRef<Template> hurtPrefab;
    float decayFactor = 0.8f;
    Ref<SceneObject> player;

    void Setup(SceneObject* canvas_, Template* hurtPrefab_, float decayFactor_, SceneObject* player_);
    void VisitFields(FieldVisitor& v) override;
};
