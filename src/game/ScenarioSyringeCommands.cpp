// Scenario commands of the syringes: injecting one (or taking it as a gun)
// the way the syringe slot's two buttons do.
#include "game/ScenarioSyringeCommands.h"

#include "game/ScenarioRunner.h"
#include "platform/scene/Engine.h"
#include "player/MoveBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "spawner/ObjectSpawner.h"
#include "spawner/SpawnerItem.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

ObjectSpawner& RequireSpawner() {
    if (!ObjectSpawner::Instance) throw ScenarioError{"no spawner in this scene"};
    return *ObjectSpawner::Instance;
}

// The slot whose two-choice selector is open, or null.
SpawnerItem* OpenSelector(ObjectSpawner& s) {
    for (auto& ref : s.itemsSlots)
        if (SpawnerItem* slot = ref.Get(); slot && slot->IsSyringe && slot->syringeSelector &&
                                           slot->syringeSelector->ActiveSelf())
            return slot;
    return nullptr;
}

// With a name: that syringe entry, chosen as its slot's inject (or gun)
// button would, whatever the menu shows. Without: the inject (or gun)
// button of the slot whose selector is open.
void Inject(const Args& a, Reply& reply) {
    ObjectSpawner& s = RequireSpawner();
    const bool asGun = a.Has("gun") && a.Flag("gun");
    ObjectData* entry = nullptr;
    if (a.Has("name")) {
        const std::string& name = a.Text("name");
        for (auto& e : s.syringeObjects)
            if (e && e->Name == name) entry = e.Get();
        if (!entry) throw ScenarioError{"no syringe entry named \"" + name + "\""};
        if (asGun) {
            s.SelectSyringeAsGun(entry);
            s.SelectToolType(static_cast<int>(ObjectSpawner::toolType::objectSpawner));
            s.DecreaseObjectCount(entry->Name, true);
        } else {
            s.SelectItemToSpawn(entry, false);
            s.SetObjectSpawnerGroupState(false);
            s.DecreaseObjectCount(entry->Name, false);
        }
    } else {
        SpawnerItem* slot = OpenSelector(s);
        if (!slot) throw ScenarioError{"no syringe slot has its selector open (tap one, or name the syringe)"};
        entry = slot->currentObject;
        if (asGun) slot->SelectAsGun();
        else slot->UseSyringe();
    }
    reply["syringe"] = ReplyText(entry ? entry->Name : "");
    reply["adRequested"] = entry && s.reservedForAdUnlock == entry;
    reply["injecting"] = static_cast<bool>(s.injectCor);
}
}  // namespace

Reply SyringeReply(const SceneObject& player) {
    Reply r = Reply::object();
    bool nonFinite = false;
    r["scale"] = ReplyPoint(player.GetTransform().LocalScale(), &nonFinite);
    const MoveBehaviour* move = player.GetComponent<MoveBehaviour>();
    r["speedMultiplier"] = move ? ReplyNumber(move->speedMultiplier, &nonFinite) : Reply(nullptr);
    r["jumpHeight"] = move ? ReplyNumber(move->jumpHeight, &nonFinite) : Reply(nullptr);
    const ThirdPersonOrbitCam* cam = ThirdPersonOrbitCam::instance;
    r["cameraMultiplier"] = cam ? ReplyNumber(cam->targetOffsetMultiplier, &nonFinite) : Reply(nullptr);
    const ObjectSpawner* s = ObjectSpawner::Instance;
    r["injecting"] = s && static_cast<bool>(s->injectCor);
    return r;
}

void RegisterSyringeCommands(ScenarioRunner& runner) {
    using C = ScenarioRunner::Command;
    runner.Add(C{"inject", {arg::Text("name"), arg::Flag("gun")},
                 [](const Args& a, Reply& reply) { Inject(a, reply); }});
}
