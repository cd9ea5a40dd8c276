/*
 * Fills the type registry in one pass, platform types first and game types after them. Single
 * classes go in by a template call that pairs the class with a string name, families through their
 * own Register functions. The pass also sets up things that are not types: a load step, a reset of
 * process-wide state, layer names, query reporters and a pointer that ties the weapon code to the
 * spawner's on/off flag.
 */
#include "game/GameTypes.h"

#include "ai/AiTypes.h"
#include "ai/ColorByGroup.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "health/BreakableHealth.h"
#include "hud/HudTypes.h"
#include "hud/SelectedItemLabel.h"
#include "hud/ToolControls.h"
#include "sandboxtools/SandboxToolsTypes.h"
#include "menus/MenuTypes.h"
#include "health/CollideDamage.h"
#include "health/CollideExplode.h"
#include "health/Fan.h"
#include "health/FanWind.h"
#include "health/HealthManager.h"
#include "health/Mine.h"
#include "health/ParticleSystemAutoDestroy.h"
#include "health/RedBarrel.h"
#include "health/SyringeBomb.h"
#include "game/AnimationPose.h"
#include "game/HealthQuery.h"
#include "game/StartLevel.h"
#include "platform/audio/AudioTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/Types.h"
#include "saves/SaveTypes.h"
#include "odds/WhoWouldWinPanel.h"
#include "game/FreeCamera.h"
#include "player/InteractiveWeapon.h"
#include "player/Rocket.h"
#include "player/WeaponSounds.h"
#include "player/WeaponUIManager.h"
#include "player/camera/CameraTypes.h"
#include "player/PlayerTypes.h"
#include "player/ShootBehaviour.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CoffeBreakAd.h"
#include "services/GameSounds.h"
#include "services/SoundManager.h"
#include "spawner/BoundsCalculator.h"
#include "spawner/Freeze.h"
#include "spawner/GetPrefabSprite.h"
#include "spawner/ObjectBuilder.h"
#include "spawner/ObjectData.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"
#include "syringes/SyringeTypes.h"
#include "spawner/ObjectTool.h"
#include "spawner/SpawnMenu.h"

// The string beside a class is the name it is registered under, separate from the C++ name.
// Renaming a class in code must leave the string alone for as long as content still uses it.
void RegisterGameTypes() {
    RegisterSceneTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterGameSounds();
    RegisterUiTypes();
    // Installs a hook, not a type; the ObjectBuilder component itself is registered further down.
    ObjectBuilder::InstallLoadStep();
    // SpawnerEnabled is a static, so it outlives the scene's objects: a false left behind would
    // still hold for whatever runs next in this process. The reset puts it back to true.
    ProcessState::AddReset("spawner.enabled", [] { ObjectSpawner::SpawnerEnabled = true; });
    // Layers the content uses beyond the engine's own.
    LayerMask::SetLayerName(8, "Cover");
    LayerMask::SetLayerName(9, "Player");
    LayerMask::SetLayerName(10, "NPC");

    RegisterAiTypes();
    Types::RegisterComponent<GroupManager>("GroupManager");
    Types::RegisterComponent<GroupIdentity>("GroupIdentity");
    Types::RegisterComponent<ColorByGroup>("ColorByGroup");
    Types::RegisterComponent<AdsManager>("AdsManager");
    Types::RegisterComponent<AnalyticsManager>("AnalyticsManager");
    Types::RegisterComponent<CoffeBreakAd>("CoffeBreakAd");
    Types::RegisterComponent<SoundManager>("SoundManager");
    Types::RegisterComponent<HealthManager>("HealthManager");
    Types::RegisterComponent<BreakableHealth>("BreakableHealth");
    Types::RegisterComponent<RedBarrel>("RedBarrel");
    Types::RegisterComponent<Mine>("Mine");
    Types::RegisterComponent<CollideExplode>("CollideExplode");
    Types::RegisterComponent<SyringeBomb>("SyringeBomb");
    Types::RegisterComponent<CollideDamage>("CollideDamage");
    Types::RegisterComponent<Fan>("Fan");
    Types::RegisterComponent<FanWind>("FanWind");
    Types::RegisterComponent<ParticleSystemAutoDestroy>("ParticleSystemAutoDestroy");
    // Adds no types but the field readers for the scenario query command. They go through
    // InstallOnce, so running this function again in the same process does not add them twice.
    RegisterHealthQueryReporters();
    // This class sees the spawner's flag only through a static pointer to bool, set a few lines
    // down. The flag is static too, so the address stays valid for the whole process.
    Types::RegisterComponent<ShootBehaviour>("ShootBehaviour");
    RegisterPlayerTypes();
    Types::RegisterComponent<InteractiveWeapon>("InteractiveWeapon");
    Types::RegisterComponent<WeaponUIManager>("WeaponUIManager");
    Types::RegisterComponent<Rocket>("Rocket");
    RegisterWeaponSounds();
    // Every change of the player's weapon slot re-enables the spawner.
    ShootBehaviour::spawnerEnabled = &ObjectSpawner::SpawnerEnabled;
    Types::RegisterComponent<ObjectSpawner>("ObjectSpawner");
    RegisterSyringeTypes();
    RegisterSpawnMenuTypes();
    Types::RegisterComponent<ObjectForSpawn>("ObjectForSpawn");
    Types::RegisterComponent<BoundsCalculator>("BoundsCalculator");
    Types::RegisterComponent<ObjectBuilder>("ObjectBuilder");
    Types::RegisterComponent<Freeze>("Freeze");
    Types::RegisterComponent<ObjectTool>("ObjectTool");
    Types::RegisterComponent<GetPrefabSprite>("GetPrefabSprite");
    Types::RegisterComponent<FreeCamera>("FreeCamera");
    RegisterCameraTypes();
    Types::RegisterComponent<SelectedItemLabel>("SelectedItemLabel");
    Types::RegisterComponent<ToolControls>("ToolControls");
    RegisterHudTypes();
    RegisterSaveTypes();
    RegisterWhoWouldWinTypes();
    RegisterSandboxToolsTypes();
    Types::RegisterComponent<StartLevel>("StartLevel");
    Types::RegisterComponent<AnimationPose>("AnimationPose");
    // A catalogue entry is an asset, not a component on an object, so it takes RegisterAsset; the
    // spawner's lists refer to it by AssetRef.
    Types::RegisterAsset<ObjectData>("ObjectData");
    RegisterMenuTypes();
}
