#pragma once
// Renders catalogue icons: a copy of a template, turned to a three-quarter
// view, drawn by a temporary orthographic camera into a 256 x 256 target on
// layer 14 with transparent black around it. The icons are kept by the asset
// store for the rest of the run.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Camera;
class Light;
class Sprite;
class Template;

class GetPrefabSprite : public Component {
public:
    static constexpr int kIconLayer = 14;
    static constexpr int kIconSize = 256;

    LayerMask layerMask = LayerMask::Only(kIconLayer);
    Ref<Camera> renderCamera;
    Ref<Light> directionalLight;

    // One icon; null without a template.
    Sprite* GetSpriteFromPrefab(const Template* prefab);
    // Removes the icon camera and switches the scene's light back on.
    void DestroyCamera();
    // The box around every renderer of the object (starting from the origin).
    static Bounds CalculateBounds(SceneObject& obj);
    static void SetLayer(SceneObject& obj, int layer);

    void VisitFields(FieldVisitor& v) override;

private:
    int made_ = 0;
};
