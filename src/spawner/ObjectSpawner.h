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
class ObjectTool;
class LightningBolt;
class Material;
class ShootBehaviour;
class SpawnerItem;

class ObjectSpawner : public Component {
public:
    // objectDrag is the hand that carries bodies (its behaviour lives with
    // the drag tool; UseTool does nothing with it).
    enum class toolType { objectSpawner = 0, objectRemover = 1, objectFreeze = 2, objectDrag = 3 };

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
    Ref<ObjectTool> objectTool;  // the tools' aim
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
    Ref<Image> dragButton;  // or none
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
    // Starts the preview of the selected entry (none while another tool is
    // in hand, or once the player has died: the see-through copy goes with
    // the death and comes back with the reloaded level).
    void StartPreview();
    void StopPreview();
    void UpdatePreviewPosition();
    void SpawnObject();
    Routine LightingBoltAnim(Vector3 startPos, Vector3 endPos);
    Routine DissolveSpawnAnim(Ref<SceneObject> obj);

    // ---- tools (ObjectSpawnerTools.cpp) ----
    // Makes `type` (0 spawner, 1 remover, 2 freeze, 3 drag; anything else is
    // ignored) the current tool: tints the tool buttons, names it in
    // toolText, starts the preview for the spawner or shows the tool's icon
    // in previewImage, and shows only that tool's objects.
    void SelectToolType(int type);
    // Hides the objects of every tool.
    void DisableToolObjects();
    // The use control: the remover takes the aimed object out of the scene
    // (at the end of the frame), the freeze tool freezes or thaws it (adding
    // its Freeze the first time). Nothing with the spawner or nothing aimed.
    void UseTool();
    // ---- the spawn menu (ObjectSpawnerMenu.cpp) ----
    // The category whose slots (or tools panel) the menu shows; none before the first opening.
    enum class MenuCategory { none, npc, props, weapons, syringes, tools };
    // Toggles the menu: shown if hidden, hidden if shown.
    void OpenObjectSpawner();
    void SetObjectSpawnerGroupState(bool state);
    bool IsMenuOpen() const;
    // The player whose weapons playerShoot holds has died (its death runs
    // until the level reloads): the spawner shows no preview and its tools
    // act on nothing.
    bool PlayerDown() const;
    void OpenNPCCategory();
    void OpenPropsCategory();
    void OpenWeaponsCategory();
    void OpenSyringeCategory();
    void OpenToolsCategory();
    MenuCategory OpenCategory() const { return openCategory_; }
    // Rebuilds the slots for one category: the old slots are removed (at the
    // end of the frame, hidden at once), a copy of the slot template is made
    // under obectSpawnerUIContent per entry, then every slot is refreshed.
    void LoadObjectsInMenu(const std::vector<AssetRef<ObjectData>>& data);
    // Refreshes every slot from the saved counts.
    void UpdateObjectInMenu();
    // Hands the player a syringe gun loaded with the entry and hides the menu.
    void SelectSyringeAsGun(ObjectData* data);
    std::vector<Ref<SpawnerItem>> itemsSlots;
    // The player injects a syringe entry: starts the injection and changes
    // no saved count (the menu slot that chose it takes the use). Ignored
    // while an injection runs (SyringeInjection.cpp has the timings).
    void UseSyringe(ObjectData* data);
    // The injection: the hand shows the syringe at 0.5 s, the effect reaches
    // the player's health component at 1.5 s and the empty syringe drops.
    Routine UsingSyringe();
    // The screen flash of an injection: in from 0.31 s over 0.5 s, out from
    // 0.82 s over 0.25 s, with the syringe sound.
    Routine SyringeAnimator();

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
    MenuCategory openCategory_ = MenuCategory::none;
};
