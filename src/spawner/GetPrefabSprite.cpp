#include "GetPrefabSprite.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"

void GetPrefabSprite::VisitFields(FieldVisitor& v) {
    v("layerMask", layerMask);
    v("directionalLight", directionalLight);
}

Bounds GetPrefabSprite::CalculateBounds(SceneObject& obj) {
    Bounds b(Vector3::zero(), Vector3::zero());
    for (Renderer* r : obj.GetComponentsInChildren<Renderer>(true)) b.Encapsulate(r->WorldBounds());
    return b;
}

void GetPrefabSprite::SetLayer(SceneObject& obj, int layer) {
    for (Renderer* r : obj.GetComponentsInChildren<Renderer>(true)) r->Owner().SetLayer(layer);
}

Sprite* GetPrefabSprite::GetSpriteFromPrefab(const Template* prefab) {
    if (!prefab) return nullptr;
    Engine& engine = Engine::Get();
    if (!directionalLight) directionalLight = engine.FindObjectOfType<Light>();
    if (Light* l = directionalLight.Get()) l->Owner().SetActive(false);

    RenderTarget target(kIconSize, kIconSize, true);
    SceneObject* copy = Instantiate(prefab);
    copy->GetTransform().SetRotation(Quaternion::Euler(0, 30, 30));
    SetLayer(*copy, kIconLayer);
    copy->GetTransform().SetPosition(Vector3::zero());
    copy->SetActive(true);

    Camera* cam = renderCamera.Get();
    if (!cam) {
        SceneObject* camObj = engine.CreateObject("Icon Camera");
        camObj->SetLayer(kIconLayer);
        cam = camObj->AddComponent<Camera>();
        // Drawn on demand only, never as part of the frame.
        cam->SetEnabled(false);
        auto* light = camObj->AddComponent<Light>();
        light->type = LightType::Directional;
        light->intensity = 1;
        cam->cullingMask = layerMask;
        cam->useOcclusionCulling = false;
        renderCamera = cam;
    }
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 0);

    Bounds b = CalculateBounds(*copy);
    float d = 1.5f * b.size().Magnitude();
    Transform& ct = cam->GetTransform();
    ct.SetPosition(b.center - ct.Forward() * d);
    float e = b.extents.Magnitude();
    cam->nearClipPlane = std::max(0.01f, d - e);
    cam->farClipPlane = d + e;
    cam->orthographic = true;
    cam->orthographicSize = std::max(b.extents.x, b.extents.y) * (static_cast<float>(kIconSize) / kIconSize);
    cam->targetTexture = &target;
    cam->Render();
    copy->SetActive(false);
    DestroyNow(copy);

    auto image = std::make_unique<Texture>(kIconSize, kIconSize);
    image->mipmaps = false;
    cam->targetTexture = nullptr;
    target.ReadPixels(*image);
    std::string id = "icons/rendered/" + std::to_string(made_++) + "/" + prefab->Id();
    Texture* tex = static_cast<Texture*>(engine.Assets().Add(id + "/texture", std::move(image)));
    return static_cast<Sprite*>(engine.Assets().Add(
        id, std::make_unique<Sprite>(tex, Rect(0, 0, kIconSize, kIconSize), Vector2{0.5f, 0.5f})));
}

void GetPrefabSprite::DestroyCamera() {
    if (Camera* cam = renderCamera.Get()) {
        Destroy(&cam->Owner());
        renderCamera = nullptr;
    }
    if (Light* l = directionalLight.Get()) l->Owner().SetActive(true);
}
