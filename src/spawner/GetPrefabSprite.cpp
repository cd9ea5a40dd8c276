/*
 * Turns a template into a sprite by posing a temporary copy, drawing it with a dedicated camera
 * and storing the pixels as assets; it also draws the loading screen. The camera is made on first
 * need and shared by the icons that follow until DestroyCamera, after which another request makes
 * a new one. The loading counters are independent of the rendering: the caller announces the
 * total, reports each icon and ends the loading, as ObjectSpawner's start-up does.
 */
#include "GetPrefabSprite.h"

#include <algorithm>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Gui.h"

void GetPrefabSprite::VisitFields(FieldVisitor& v) {
    v("layerMask", layerMask);
    v("directionalLight", directionalLight);
}

Bounds GetPrefabSprite::CalculateBounds(SceneObject& obj) {
    // The zero box keeps the origin inside the result. That suits GetSpriteFromPrefab, which puts
    // the copy at the origin before measuring; an object far away would get a box reaching back
    // there.
    Bounds b(Vector3::zero(), Vector3::zero());
    for (Renderer* r : obj.GetComponentsInChildren<Renderer>(true)) b.Encapsulate(r->WorldBounds());
    return b;
}

void GetPrefabSprite::SetLayer(SceneObject& obj, int layer) {
    for (Renderer* r : obj.GetComponentsInChildren<Renderer>(true)) r->Owner().SetLayer(layer);
}

namespace {
// Removes every descendant of `root` tagged GetPrefabSprite::kNoIconTag.
void LeaveOutPlayOnlyParts(SceneObject& root) {
    std::vector<SceneObject*> playOnly;
    // A depth-first walk with its own stack. A tagged child is not pushed, so nothing beneath it
    // is listed and destroyed a second time. Removal waits until the walk is over, as it would
    // change the child lists being read.
    std::vector<Transform*> open{&root.GetTransform()};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        for (int i = 0; i < t->ChildCount(); ++i) {
            Transform* child = t->GetChild(i);
            if (child->Owner().CompareTag(GetPrefabSprite::kNoIconTag)) playOnly.push_back(&child->Owner());
            else open.push_back(child);
        }
    }
    for (SceneObject* o : playOnly) DestroyNow(o);
}
}  // namespace

Sprite* GetPrefabSprite::GetSpriteFromPrefab(const Template* prefab) {
    if (!prefab) return nullptr;
    Engine& engine = Engine::Get();
    if (!directionalLight) directionalLight = engine.FindObjectOfType<Light>();

    RenderTarget target(kIconSize, kIconSize, true);
    SceneObject* copy = Instantiate(prefab);
    copy->GetTransform().SetRotation(Quaternion::Euler(0, 30, 30));
    // By default layerMask selects just this layer, so the camera draws the copy and not the level
    // around it.
    SetLayer(*copy, kIconLayer);
    copy->GetTransform().SetPosition(Vector3::zero());
    copy->SetActive(true);
    // Parts that belong to play rather than to the thing itself (an NPC's
    // floating health bar, made as the copy wakes) are tagged "NoIcon" and
    // left out of the picture.
    LeaveOutPlayOnlyParts(*copy);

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
        // Lights only the icons: on just while the icon camera draws.
        light->SetEnabled(false);
        cam->cullingMask = layerMask;
        cam->useOcclusionCulling = false;
        renderCamera = cam;
    }
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 0);

    Bounds b = CalculateBounds(*copy);
    // With extents half of the size, d is three times e, and the clip planes enclose the sphere
    // around the box. A box of 2 x 2 x 1 has size magnitude 3, so d is 4.5, e is 1.5, and the
    // planes lie at 3 and 6.
    float d = 1.5f * b.size().Magnitude();
    Transform& ct = cam->GetTransform();
    ct.SetPosition(b.center - ct.Forward() * d);
    float e = b.extents.Magnitude();
    cam->nearClipPlane = std::max(0.01f, d - e);
    cam->farClipPlane = d + e;
    cam->orthographic = true;
    // The camera is not turned here, so world x and y are the picture's axes and the larger
    // half-extent fits both. The factor is 1 because icons are square.
    cam->orthographicSize = std::max(b.extents.x, b.extents.y) * (static_cast<float>(kIconSize) / kIconSize);
    cam->targetTexture = &target;
    // The icon is lit by the camera's own light alone; the scene's directional
    // lights step aside for this one draw and come straight back, in their order.
    Light* iconLight = cam->GetComponent<Light>();
    // Gathered first and switched off afterwards, so the list of enabled lights is not walked
    // while it changes.
    std::vector<Light*> dimmed;
    for (Light* l : Light::Enabled())
        if (l != iconLight && l->type == LightType::Directional) dimmed.push_back(l);
    for (Light* l : dimmed) l->SetEnabled(false);
    if (iconLight) iconLight->SetEnabled(true);
    cam->Render();
    if (iconLight) iconLight->SetEnabled(false);
    for (Light* l : dimmed) l->SetEnabled(true);
    copy->SetActive(false);
    DestroyNow(copy);

    auto image = std::make_unique<Texture>(kIconSize, kIconSize);
    image->mipmaps = false;
    // The target is local to this call while the camera lives on, so the camera must let go of it
    // before the return.
    cam->targetTexture = nullptr;
    target.ReadPixels(*image);
    // The counter keeps ids distinct when the same template is drawn twice: the first icon is
    // under icons/rendered/0/, the next under icons/rendered/1/.
    std::string id = "icons/rendered/" + std::to_string(made_++) + "/" + prefab->Id();
    Texture* tex = static_cast<Texture*>(engine.Assets().Add(id + "/texture", std::move(image)));
    return static_cast<Sprite*>(engine.Assets().Add(
        id, std::make_unique<Sprite>(tex, Rect(0, 0, kIconSize, kIconSize), Vector2{0.5f, 0.5f})));
}

void GetPrefabSprite::DestroyCamera() {
    if (Camera* cam = renderCamera.Get()) {
        Destroy(&cam->Owner());
        // Cleared at once, so a following request builds a new camera instead of using the one
        // being removed.
        renderCamera = nullptr;
    }
}

void GetPrefabSprite::BeginLoading(int icons) {
    loading_ = true;
    loadingTotal_ = std::max(0, icons);
    loadingDone_ = 0;
}

// Capped at the total, so extra calls cannot push the bar past full.
void GetPrefabSprite::IconDone() { loadingDone_ = std::min(loadingDone_ + 1, loadingTotal_); }

void GetPrefabSprite::EndLoading() {
    loading_ = false;
    loadingDone_ = loadingTotal_;
}

float GetPrefabSprite::Progress() const {
    return loadingTotal_ > 0 ? static_cast<float>(loadingDone_) / static_cast<float>(loadingTotal_) : 1.0f;
}

void GetPrefabSprite::OnGui(Gui& gui) {
    if (!loading_) return;
    float w = gui.ScreenWidth(), h = gui.ScreenHeight();
    gui.DrawTexture(Rect(0, 0, w, h), nullptr, Color(0.09f, 0.1f, 0.12f, 1));
    // On a 1280 x 720 screen the bar is 512 x 18 at (384, 396), and the 28-point title starts at y
    // 322, ending above it. The minimums keep both visible in a tiny window.
    float barW = std::max(40.0f, w * 0.4f), barH = std::max(6.0f, h * 0.025f);
    Rect bar((w - barW) * 0.5f, h * 0.55f, barW, barH);
    GuiStyle title;
    title.fontSize = std::max(12, static_cast<int>(h * 0.04f));
    title.alignment = TextAnchor::MiddleCenter;
    title.bold = true;
    gui.Label(Rect(0, bar.y - barH - title.fontSize * 2.0f, w, title.fontSize * 1.6f), "Loading", title);
    gui.DrawTexture(bar, nullptr, Color(0.25f, 0.27f, 0.3f, 1));
    gui.DrawTexture(Rect(bar.x, bar.y, bar.width * Progress(), bar.height), nullptr, Color(0.3f, 0.75f, 0.35f, 1));
}
