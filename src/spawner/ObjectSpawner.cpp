#include "ObjectSpawner.h"

#include <algorithm>
#include <cmath>

#include "BoundsCalculator.h"
#include "Freeze.h"
#include "GetPrefabSprite.h"
#include "ObjectForSpawn.h"
#include "ObjectTool.h"
#include "ToolHistory.h"
#include "ai/GroupManager.h"
#include "ai/StateController.h"
#include "health/PlayerHealth.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"
#include "platform/store/JsonRecord.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toggle.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"
#include "syringes/MaterialRandomizer.h"

ObjectSpawner* ObjectSpawner::Instance = nullptr;
bool ObjectSpawner::SpawnerEnabled = true;

namespace {
const char* kStoreKey = "SpawnerData";
}

void ObjectSpawner::VisitFields(FieldVisitor& v) {
    v("toolSettingsList", toolSettingsList);
    v("spriteRenderer", spriteRenderer);
    v("objectTool", objectTool);
    v("groupSelector", groupSelector);
    v("objectSpawnerUIGroup", objectSpawnerUIGroup);
    v("obectSpawnerUIContent", obectSpawnerUIContent);
    v("obectSpawnerUISlot", obectSpawnerUISlot);
    v("propList", propList);
    v("toolsList", toolsList);
    v("toolText", toolText);
    v("freezeToggle", freezeToggle);
    v("playerShoot", playerShoot);
    v("animator", animator);
    v("syringeObject", syringeObject);
    v("syringeGunTemplate", syringeGunTemplate);
    v("previewImage", previewImage);
    v("previewCount", previewCount);
    v("fadeUI", fadeUI);
    v("removerButton", removerButton);
    v("spawnerButton", spawnerButton);
    v("freezeButton", freezeButton);
    v("dragButton", dragButton);
    v("npcObjects", npcObjects);
    v("propsObjects", propsObjects);
    v("weaponsObjects", weaponsObjects);
    v("syringeObjects", syringeObjects);
    v("obstacleMask", obstacleMask);
    v("lightingBolt", lightingBolt);
    v("dissolveMaterial", dissolveMaterial);
    v("previewMaterial", previewMaterial);
}

std::vector<ObjectData*> ObjectSpawner::AllEntries() const {
    std::vector<ObjectData*> out;
    for (auto* list : {&npcObjects, &propsObjects, &weaponsObjects, &syringeObjects})
        for (auto& e : *list)
            if (e) out.push_back(e.Get());
    return out;
}

// ---- catalogue and saved counts -------------------------------------------------

void ObjectSpawner::LoadData() {
    if (!Prefs::HasKey(kStoreKey)) {
        currentSave.purchasedList.emplace();
        return;
    }
    std::string text = Prefs::GetString(kStoreKey);
    Log::Info(text);
    SaveJSON loaded;
    std::string error;
    if (!FromJson(text, loaded, &error, "preference SpawnerData")) {
        // An unreadable store: the run goes on with the (empty) list it has,
        // and the next write replaces the stored text.
        Log::Warning("The saved counts under \"SpawnerData\" could not be read (" + error +
                     "); starting with none");
        if (!currentSave.purchasedList) currentSave.purchasedList.emplace();
        return;
    }
    currentSave = std::move(loaded);
}

void ObjectSpawner::SaveData() { Prefs::SetString(kStoreKey, ToJson(currentSave)); }

void ObjectSpawner::DecreaseObjectCount(const std::string& n, bool all) {
    if (!currentSave.purchasedList) currentSave.purchasedList.emplace();
    auto& list = *currentSave.purchasedList;
    auto it = std::find_if(list.begin(), list.end(), [&](const SaveObjectJSON& r) { return r.name == n; });
    if (it == list.end()) return;
    try {
        int count = all ? 0 : it->count - 1;
        if (count <= 0) list.erase(it);
        else *it = SaveObjectJSON{n, count};
        UpdateObjectInMenu();
    } catch (...) {
        // A failure while counting never keeps the store from being written.
    }
    SaveData();
}

void ObjectSpawner::UnlockAdObject() {
    ObjectData* e = reservedForAdUnlock;
    if (!e) return;
    if (!e->savePurchase) {
        SelectItemToSpawn(e, true);
        return;
    }
    if (!currentSave.purchasedList) currentSave.purchasedList.emplace();
    currentSave.purchasedList->push_back({e->Name, e->countToBuy});
    SaveData();
    UpdateObjectInMenu();
}

ObjectData* ObjectSpawner::GetObjectByName(const std::string& name) {
    // A later list's match replaces an earlier one's; never none: a miss gets
    // this spawner's blank entry, fresh for every miss.
    missingEntry_ = ObjectData();
    ObjectData* found = &missingEntry_;
    for (auto* list : {&npcObjects, &propsObjects, &syringeObjects, &weaponsObjects})
        for (auto& e : *list)
            if (e && e->Name == name) {
                found = e.Get();
                break;
            }
    return found;
}

bool ObjectSpawner::MaySpawn(const ObjectData& e) {
    if (e.countToBuy <= 0) return true;
    SaveObjectJSON r = currentSave.GetPurchaseByName(e.Name);
    return !r.name.empty() && r.count > 0;
}

int ObjectSpawner::CountToShow(const ObjectData& e) {
    SaveObjectJSON r = currentSave.GetPurchaseByName(e.Name);
    return r.name.empty() ? -1 : r.count;
}

void ObjectSpawner::ShowCount(const ObjectData& data) {
    if (data.countToBuy > 0) {
        SaveObjectJSON r = currentSave.GetPurchaseByName(data.Name);
        std::string text = "x";
        text += std::to_string(r.name.empty() ? 0 : r.count);
        if (Label* l = previewCount.Get()) l->SetText(text);
    } else {
        if (Label* l = previewCount.Get()) l->SetText("");
    }
}

bool ObjectSpawner::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SpawnObject") SpawnObject();
    else if (name == "StartPreview") StartPreview();
    else if (name == "StopPreview") StopPreview();
    else if (name == "UseTool") UseTool();
    else if (name == "UnfreezeAll") Freeze::UnfreezeAll();
    else if (name == "SelectToolType") {
        const int* type = arg.As<int>();
        SelectToolType(type ? *type : 0);
    } else return Component::ReceiveMessage(name, arg);
    return true;
}

// ---- life --------------------------------------------------------------------------

void ObjectSpawner::OnCreate() {
    // A copy already being removed never takes over from the live one.
    if (Owner().IsDestroying()) return;
    if (Instance != this) previous_ = Instance;
    Instance = this;
    ReportCatalogueProblems();
    StartRoutine(StartUp());
}

void ObjectSpawner::ReportCatalogueProblems() const {
    for (ObjectData* e : AllEntries()) {
        Template* t = e->Prefab.Get();
        std::string who = "Catalogue entry \"" + e->Name + "\" (" + e->Id() + ")";
        if (!t) {
            Log::Warning(who + " has no template to spawn");
            continue;
        }
        if (!t->Root().GetComponent<ObjectForSpawn>())
            Log::Warning(who + ": its template " + t->Id() + " lacks an ObjectForSpawn on its root");
        if (!t->Root().GetComponent<BoundsCalculator>())
            Log::Warning(who + ": its template " + t->Id() + " lacks a BoundsCalculator on its root");
    }
}

void ObjectSpawner::OnDestroy() {
    // The spawner this one replaced, if it still lives, is the instance again.
    if (Instance == this) Instance = previous_.Get();
}

Routine ObjectSpawner::StartUp() {
    // Icons for entries without one are made before the level is shown,
    // behind the icon maker's loading screen: a fixed number per frame, so
    // the bar keeps moving. The number, not the time they take, decides
    // how many frames the loading lasts: the world runs meanwhile, and a
    // run must play out the same on a fast machine, a slow one and without
    // a window. Reading an icon back waits for the GPU, the frame before it
    // included.
    if (spriteRenderer) {
        std::vector<ObjectData*> missing;  // data assets: they live for the run
        for (auto* list : {&npcObjects, &propsObjects, &weaponsObjects, &syringeObjects})
            for (auto& e : *list)
                if (e && !e->Sprite) missing.push_back(e.Get());
        spriteRenderer->BeginLoading(static_cast<int>(missing.size()));
        constexpr int kIconsPerFrame = 8;
        int inSlice = 0;
        bool waited = false;
        for (ObjectData* e : missing) {
            if (!spriteRenderer) break;
            if (!e->Sprite) e->Sprite = spriteRenderer->GetSpriteFromPrefab(e->Prefab.Get());
            spriteRenderer->IconDone();
            if (++inSlice >= kIconsPerFrame && e != missing.back()) {
                co_await EndOfFrame();
                waited = true;
                inSlice = 0;
            }
        }
        if (GetPrefabSprite* icons = spriteRenderer.Get()) icons->DestroyCamera();
        // The selection below needs the rest of the scene created: never before the first frame's end.
        if (!waited) co_await EndOfFrame();
    } else {
        co_await NextFrame();
    }
    if (!propsObjects.empty() && propsObjects[0]) SelectItemToSpawn(propsObjects[0].Get(), false);
    SelectToolType(static_cast<int>(toolType::objectSpawner));
    LoadData();
    // Everything the first frame of the level shows is in place.
    if (GetPrefabSprite* icons = spriteRenderer.Get()) icons->EndLoading();
    startUpDone_ = true;
}

void ObjectSpawner::Tick() {
    if (isPreviewing && PlayerDown()) StopPreview();
    if (SpawnerEnabled && isPreviewing) UpdatePreviewPosition();
}

bool ObjectSpawner::PlayerDown() const {
    const ShootBehaviour* shoot = playerShoot.Get();
    const PlayerHealth* health = shoot ? shoot->GetComponent<PlayerHealth>() : nullptr;
    return health && health->IsKilled();
}

// ---- selection ---------------------------------------------------------------------

void ObjectSpawner::SelectItemToSpawn(ObjectData* data, bool ignoreAd) {
    if (!data) return;
    SaveObjectJSON record = currentSave.GetPurchaseByName(data->Name);
    if (data->lockedByAd && record.name.empty() && !ignoreAd) {
        reservedForAdUnlock = data;
        Ref<ObjectSpawner> self(this);
        AdsManager::ShowRewarded([self] {
            if (ObjectSpawner* s = self.Get()) s->UnlockAdObject();
        });
        return;
    }
    Template* prefab = data->Prefab.Get();
    bool isSyringe = std::any_of(syringeObjects.begin(), syringeObjects.end(),
                                 [&](const AssetRef<ObjectData>& e) { return e.Get() == data; });
    if (prefab && prefab->Root().GetComponent<InteractiveWeapon>()) {
        Vector3 at = playerShoot ? playerShoot->GetTransform().Position() : Vector3{};
        SceneObject* copy = Instantiate(prefab, at, Quaternion::identity());
        if (auto* weapon = copy ? copy->GetComponent<InteractiveWeapon>() : nullptr) weapon->PickUp(true);
        DecreaseObjectCount(data->Name, false);
        StopPreview();
    } else if (isSyringe) {
        UseSyringe(data);
    } else {
        selectedObject = data;
        if (ShootBehaviour* shoot = playerShoot.Get()) shoot->SelectNullWeapon();
        StartPreview();
        if (Image* i = previewImage.Get()) i->SetSprite(data->Sprite.Get());
        ShowCount(*data);
    }
    AnalyticsManager::SendEvent("SpawnMenu", "SelectedObject", data->Name);
    if (SceneObject* menu = objectSpawnerUIGroup.Get()) menu->SetActive(false);
}

bool ObjectSpawner::IsLockedWithoutUses(const ObjectData& e) const {
    if (!e.lockedByAd) return false;
    if (!currentSave.purchasedList) return true;
    for (const SaveObjectJSON& r : *currentSave.purchasedList)
        if (r.name == e.Name) return false;
    return true;
}

ObjectData* ObjectSpawner::StepProps(int step) const {
    std::vector<ObjectData*> entries;
    for (auto& e : propsObjects) entries.push_back(e.Get());
    for (auto& e : npcObjects) entries.push_back(e.Get());
    const int n = static_cast<int>(entries.size());
    if (n == 0 || step == 0) return nullptr;
    int current = -1;
    for (int i = 0; i < n; ++i)
        if (entries[i] == selectedObject) current = i;
    const int dir = step > 0 ? 1 : -1;
    // From no selection, +1 lands on the first entry and -1 on the last.
    int at = current < 0 ? (dir > 0 ? -1 : n) : current;
    for (int tried = 0; tried < n; ++tried) {
        at = ((at + dir) % n + n) % n;
        if (at == current) break;
        ObjectData* e = entries[at];
        if (e && !IsLockedWithoutUses(*e)) return e;
    }
    return nullptr;
}

// ---- preview -----------------------------------------------------------------------

void ObjectSpawner::StartPreview() {
    StopPreview();
    if (currentTool != toolType::objectSpawner || !selectedObject || PlayerDown()) return;
    Template* prefab = selectedObject->Prefab.Get();
    if (!prefab) return;
    SceneObject* copy = Instantiate(prefab);
    previewObject = copy;
    boundsCalculator = copy->GetComponent<BoundsCalculator>();
    previewObjectForSpawn = copy->GetComponent<ObjectForSpawn>();
    if (ObjectForSpawn* s = previewObjectForSpawn.Get()) s->SetPreview(true);
    if (Material* look = previewMaterial.Get())
        for (Renderer* r : copy->GetComponentsInChildren<Renderer>(true)) {
            std::vector<std::unique_ptr<Material>> own;
            std::vector<const Material*> list;
            for (Material* m : r->SharedMaterials()) {
                own.push_back(std::make_unique<Material>(*look));
                if (m) own.back()->SetTexture("_BaseMap", m->MainTexture());
                list.push_back(own.back().get());
            }
            r->SetMaterials(list);
        }
    isPreviewing = true;
}

void ObjectSpawner::StopPreview() {
    if (SceneObject* p = previewObject.Get()) {
        Destroy(p);
        previewObject = nullptr;
        isPreviewing = false;
    }
}

void ObjectSpawner::UpdatePreviewPosition() {
    SceneObject* preview = previewObject.Get();
    Camera* cam = Camera::Main();
    if (!preview || !cam) return;
    Ray ray = cam->ScreenCentreRay();
    Vector3 size = boundsCalculator ? boundsCalculator->boundsSize : Vector3::one();
    Vector3 offset = boundsCalculator ? boundsCalculator->boundsOffset : Vector3::zero();
    RaycastHit hit, surface;
    bool swept = Physics::BoxCast(ray.origin, size * 0.5f, ray.direction, hit, Quaternion::identity(), 10.0f, obstacleMask);
    // A box that starts inside something (the camera lower than the copy is
    // tall, or against a wall) passes through it, and would stop beyond it or
    // hang ten metres down the aim: under the floor. A ray from the camera
    // itself still meets that surface (the aim's ray starts at the near
    // plane, which a camera looking steeply down holds under the ground);
    // nearer than the box stopped, the copy stands on it.
    const Vector3 eye = cam->GetTransform().Position();
    const float lead = std::max(0.0f, Vector3::Dot(ray.origin - eye, ray.direction));
    if (Physics::Raycast(eye, ray.direction, surface, 10.0f + lead, obstacleMask) &&
        (!swept || surface.distance - lead < hit.distance)) {
        Vector3 n = surface.normal, half = size * 0.5f;
        float reach = std::fabs(n.x) * half.x + std::fabs(n.y) * half.y + std::fabs(n.z) * half.z;
        preview->GetTransform().SetPosition(surface.point + n * reach - offset);
    } else if (swept) {
        preview->GetTransform().SetPosition(ray.origin + ray.direction * hit.distance - offset);
    } else {
        preview->GetTransform().SetPosition(ray.origin + ray.direction * 10.0f);
    }
}

// ---- spawning ----------------------------------------------------------------------

void ObjectSpawner::SpawnObject() {
    if (currentTool != toolType::objectSpawner) return;
    SceneObject* preview = previewObject.Get();
    if (!preview || !selectedObject) return;
    if (!MaySpawn(*selectedObject)) return;
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::SpawnObject);
    Vector3 at = preview->GetTransform().Position();
    SceneObject* obj = Instantiate(selectedObject->Prefab.Get(), at, preview->GetTransform().Rotation());
    if (!obj) return;
    // A copy that would stand inside static scenery is pushed clear of it;
    // one that cannot be cleared is not placed at all (and costs nothing).
    if (!Physics::PushOutOfScenery(*obj)) {
        Engine::Get().DestroyNow(obj);
        return;
    }
    StartRoutine(DissolveSpawnAnim(Ref<SceneObject>(obj)));
    if (!lightingBoltCoroutine) lightingBoltCoroutine = StartRoutine(LightingBoltAnim(at + Vector3{0, 25, 0}, at));
    int group = groupSelector ? groupSelector->Value() : 0;
    if (GroupManager::Instance) GroupManager::Instance->AddToGroup(group, obj);
    bool tookCount = !currentSave.GetPurchaseByName(selectedObject->Name).name.empty();
    DecreaseObjectCount(selectedObject->Name, false);
    ShowCount(*selectedObject);
    if (freezeToggle && freezeToggle->IsOn()) {
        auto* f = obj->AddComponent<Freeze>();
        f->Initialize();
        f->FreezeOrUnfreeze(false);
    }
    ToolHistory::Spawned(*obj, *selectedObject, tookCount);
    StartPreview();
}

Routine ObjectSpawner::LightingBoltAnim(Vector3 startPos, Vector3 endPos) {
    LightningBolt* bolt = lightingBolt.Get();
    if (bolt) {
        if (SceneObject* s = bolt->startObject.Get()) s->GetTransform().SetPosition(startPos);
        if (SceneObject* e = bolt->endObject.Get()) e->GetTransform().SetPosition(endPos);
        bolt->Owner().SetActive(true);
    }
    co_await Seconds(0.1f);
    if (LightningBolt* b = lightingBolt.Get()) b->Owner().SetActive(false);
    lightingBoltCoroutine = {};
}

Routine ObjectSpawner::DissolveSpawnAnim(Ref<SceneObject> obj) {
    SceneObject* o = obj.Get();
    if (!o) co_return;
    // NPCs (objects with a brain) get no dissolve.
    if (o->GetComponent<EnemyAI::StateController>()) co_return;
    Ref<MeshRenderer> renderer(o->GetComponentInChildren<MeshRenderer>());
    if (!renderer) co_return;
    float timer = 0.3f, time = 1.0f;
    // Keep copies of the renderer's own materials to put back at the end.
    std::vector<std::unique_ptr<Material>> start;
    for (Material* m : renderer->Materials()) start.push_back(std::make_unique<Material>(*m));
    if (Material* dissolve = dissolveMaterial.Get()) {
        std::vector<std::unique_ptr<Material>> looks;
        std::vector<const Material*> list;
        for (auto& m : start) {
            looks.push_back(std::make_unique<Material>(*dissolve));
            looks.back()->SetTexture("_BaseMap", m->MainTexture());
            looks.back()->SetColor("_BaseColor", m->MainColor());
            list.push_back(looks.back().get());
        }
        renderer->SetMaterials(list);
    }
    while (timer < time) {
        co_await EndOfFrame();
        if (!renderer) co_return;  // removed meanwhile (the remover, an explosion)
        timer += Time::DeltaTime();
        for (Material* m : renderer->Materials()) m->SetFloat("_Dissolve", 1.0f - timer / time);
    }
    std::vector<const Material*> back;
    for (auto& m : start) back.push_back(m.get());
    renderer->SetMaterials(back);
    // A copy that re-rolls its colours does so once it stands there in its own look.
    if (SceneObject* live = obj.Get())
        if (auto* colours = live->GetComponent<MaterialRandomizer>()) colours->DrawRandom();
    if (SceneObject* live = obj.Get())
        if (auto* f = live->GetComponent<Freeze>()) {
            // Frozen as it appeared: what it thaws back to is its own look, not the dissolve.
            f->RememberMaterials();
            f->UpdateVisual();
        }
}
