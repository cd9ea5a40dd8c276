#pragma once
// Renders catalogue icons: a copy of a template, turned to a three-quarter
// view, drawn by a temporary orthographic camera into a 256 x 256 target on
// layer 14 with transparent black around it. The icons are kept by the asset
// store for the rest of the run.
//
// The scene's directional lights are switched off only while the icon
// camera draws, so no frame of the level is ever shown without its sun.
// While the start-up icons are made (BeginLoading .. EndLoading) a loading
// screen with a progress bar covers the level, so the player never sees it
// half set up with blank icons.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Camera;
class Gui;
class Light;
class Sprite;
class Template;

class GetPrefabSprite : public Component {
public:
    static constexpr int kIconLayer = 14;
    // Parts of a template tagged so are left out of its icon.
    static constexpr const char* kNoIconTag = "NoIcon";
    static constexpr int kIconSize = 256;

    LayerMask layerMask = LayerMask::Only(kIconLayer);
    Ref<Camera> renderCamera;
    Ref<Light> directionalLight;

    // One icon; null without a template.
    Sprite* GetSpriteFromPrefab(const Template* prefab);
    // Removes the icon camera.
    void DestroyCamera();

    // The loading screen: shown from BeginLoading(count of icons to make)
    // until EndLoading(), its bar filled by the icons marked done.
    void BeginLoading(int icons);
    void IconDone();
    void EndLoading();
    bool Loading() const { return loading_; }
    // Share of the icons done, 0 to 1 (1 when there are none to make).
    float Progress() const;
    void OnGui(Gui& gui) override;
    // The box around every renderer of the object (starting from the origin).
    static Bounds CalculateBounds(SceneObject& obj);
    static void SetLayer(SceneObject& obj, int layer);

    void VisitFields(FieldVisitor& v) override;

private:
    int made_ = 0;
    bool loading_ = false;
    int loadingTotal_ = 0, loadingDone_ = 0;
};
