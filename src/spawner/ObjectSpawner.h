#pragma once
// The heart of the sandbox, one per scene: the catalogue and its saved
// counts, the current tool, the preview copy that follows the aim, and
// spawning copies with their lightning and dissolve effects, their group,
// their count and their optional freeze.
#include <string>
#include <vector>

#include "ObjectData.h"
#include "SaveData.h"
#include "platform/scene/Component.h"

class BoundsCalculator;
class GetPrefabSprite;
class Dropdown;
class Image;
class Label;
class Toggle;
class ObjectForSpawn;
class LightningBolt;
class Material;
class ShootBehaviour;

class ObjectSpawner : public Component {
public:
    enum class toolType { objectSpawner = 0, objectRemover = 1, objectFreeze = 2 };

    struct toolSettings {
        AssetRef<::Sprite> icon;
        std::vector<Ref<SceneObject>> objects;
        void VisitFields(FieldVisitor& v) {
            v("icon", icon);
            v("objects", objects);
        }
    };
    using SaveJSON = ::SaveJSON;
    using SaveObjectJSON = ::SaveObjectJSON;

    static ObjectSpawner* Instance;
    static bool SpawnerEnabled;

    std::vector<toolSettings> toolSettingsList;
    Ref<GetPrefabSprite> spriteRenderer;
    Ref<Dropdown> groupSelector;  // its selected option is the group
    Ref<SceneObject> objectSpawnerUIGroup;
    Ref<SceneObject> obectSpawnerUIContent;
    AssetRef<Template> obectSpawnerUISlot;
    Ref<SceneObject> propList;
    Ref<SceneObject> toolsList;
    Ref<Label> toolText;
    Ref<Toggle> freezeToggle;
    Ref<ShootBehaviour> playerShoot;
    Ref<Component> animator;
    Ref<SceneObject> syringeObject;
    AssetRef<Template> syringeGunTemplate;
    Ref<Image> previewImage;
    Ref<Label> previewCount;
    Ref<Component> fadeUI;
    Ref<Image> removerButton, spawnerButton, freezeButton;
    std::vector<AssetRef<ObjectData>> npcObjects, propsObjects, weaponsObjects, syringeObjects;
    ObjectData* selectedObject = nullptr;
    LayerMask obstacleMask = LayerMask::DefaultQuery();
    Ref<SceneObject> previewObject;
    Ref<BoundsCalculator> boundsCalculator;
    Ref<ObjectForSpawn> previewObjectForSpawn;
    bool isPreviewing = false;
    Ref<LightningBolt> lightingBolt;
    AssetRef<Material> dissolveMaterial;
    // The see-through look of the preview copy (its colour keeps each part's texture).
    AssetRef<Material> previewMaterial;
    toolType currentTool = toolType::objectSpawner;
    ObjectData* reservedForAdUnlock = nullptr;
    RoutineHandle SyringeCoroutine, injectCor;
    ObjectData* currentSyringe = nullptr;
    RoutineHandle lightingBoltCoroutine;
    SaveJSON currentSave;

    // ---- catalogue and saved counts ----
    void LoadData();
    void SaveData();
    void DecreaseObjectCount(const std::string& n, bool all);
    void UnlockAdObject();
    ObjectData* GetObjectByName(const std::string& name);
    // Derived values of an entry (see the menu and the spawn rules).
    bool MaySpawn(const ObjectData& e);
    int CountToShow(const ObjectData& e);

    // ---- selection, preview, spawning ----
    void SelectItemToSpawn(ObjectData* data, bool ignoreAd);
    void StartPreview();
    void StopPreview();
    void UpdatePreviewPosition();
    void SpawnObject();
    Routine LightingBoltAnim(Vector3 startPos, Vector3 endPos);
    Routine DissolveSpawnAnim(Ref<SceneObject> obj);

    // ---- tools (the parts the spawner needs now) ----
    void SelectToolType(int type);
    void DisableToolObjects();
    // The spawn menu's slots are refreshed here once the menu exists.
    void UpdateObjectInMenu() {}
    // The player injects a syringe entry: starts the injection and changes
    // no saved count (the menu slot that chose it takes the use).
    void UseSyringe(ObjectData* data);

    // True for an entry that is locked by an ad and has no saved uses: the
    // quick stepper passes over it (the spawn menu is where it is unlocked).
    bool IsLockedWithoutUses(const ObjectData& e) const;
    // The entry `step` places (+1 next, -1 previous, wrapping) from the
    // selected one, through the props and then the NPCs, passing over
    // IsLockedWithoutUses entries; null when no other entry can be reached
    // that way.
    ObjectData* StepProps(int step) const;
    // The start-up routine has made the icons and chosen the first prop.
    bool StartUpDone() const { return startUpDone_; }

    // The HUD's controls reach the spawner by these names.
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void OnCreate() override;
    void OnDestroy() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;

    // The last entries of the catalogue lists, in order: npc, props, weapons, syringes.
    std::vector<ObjectData*> AllEntries() const;

    // Warns, by entry name, of entries whose template cannot be previewed.
    void ReportCatalogueProblems() const;

private:
    Ref<ObjectSpawner> previous_;  // the instance this one replaced
    // What GetObjectByName answers for a name in no list; lives with the spawner.
    ObjectData missingEntry_;
    Routine StartUp();
    void ShowCount(const ObjectData& data);
    bool startUpDone_ = false;
};
