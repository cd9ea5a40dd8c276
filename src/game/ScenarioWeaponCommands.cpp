// Scenario commands of the player's weapons: holding the fire control,
// asking for a reload, tapping a slot, pressing the pick-up control.
#include "game/ScenarioWeaponCommands.h"

#include <algorithm>

#include "game/ScenarioRunner.h"
#include "platform/input/InputModule.h"
#include "platform/scene/Engine.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

ShootBehaviour& RequireShoot(Engine& e) {
    SceneObject* p = e.FindWithTag("Player");
    ShootBehaviour* s = p ? p->GetComponent<ShootBehaviour>() : nullptr;
    if (!s) throw ScenarioError{"no player weapons (an object tagged \"Player\" with a ShootBehaviour) in this scene"};
    return *s;
}

// Holds the on-screen fire control for `seconds`, then lets go (unless
// "release" is false: the control stays held into the next command).
void Fire(ScenarioRunner& runner, const Args& a, Reply& reply) {
    ShootBehaviour& s = RequireShoot(runner.GetEngine());
    // Advance runs many frames, and the player may be destroyed in one of them. This reference is
    // tested afterwards, before s is touched again.
    Ref<ShootBehaviour> keep(&s);
    // The counter runs on across commands, so the reply gives the difference: 12 before and 15
    // after means 3 shots.
    const int before = s.shotsFired;
    // Pressing a control already held would let go of the aim.
    if (!s.isShootingTouch) s.SetShooting(true);
    // At least one frame is run, so "seconds": 0 still lets the game see the control held.
    runner.Advance(std::max(a.Number("seconds"), ScenarioRunner::kFrameTime));
    if (!keep) throw ScenarioError{"the player went away while firing"};
    // Leaving "release" out means letting go. The extra frame gives the game a chance to act on
    // the release before the weapons are reported.
    if (!a.Has("release") || a.Flag("release")) {
        s.SetShooting(false);
        runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
    }
    reply["shots"] = s.shotsFired - before;
    reply["weapons"] = WeaponsReply(s);
}

void Reload(Engine& e, Reply& reply) {
    ShootBehaviour& s = RequireShoot(e);
    // The same request a tap on the active slot makes.
    s.reloadTouch = true;
    // The request is only a flag until a frame runs, so IsReloading is asked after it.
    e.Frame(ScenarioRunner::kFrameTime);
    reply["reloading"] = s.IsReloading();
    reply["weapons"] = WeaponsReply(s);
}

void Slot(Engine& e, const Args& a, Reply& reply) {
    ShootBehaviour& s = RequireShoot(e);
    s.SelectWeapon(a.Whole("id"));
    e.Frame(ScenarioRunner::kFrameTime);
    reply["weapons"] = WeaponsReply(s);
}

// Presses and releases the pick-up control ("Interact").
void PickUp(Engine& e, Reply& reply) {
    ShootBehaviour& s = RequireShoot(e);
    InputModule* in = InputModule::Current();
    if (!in) throw ScenarioError{"no input module"};
    // Press and release get a frame each, so the game sees the key down for one whole frame before
    // it goes up.
    in->Inject(InputEvent::Key("e", true));
    e.Frame(ScenarioRunner::kFrameTime);
    in->Inject(InputEvent::Key("e", false));
    e.Frame(ScenarioRunner::kFrameTime);
    reply["weapons"] = WeaponsReply(s);
}
}  // namespace

Reply WeaponsReply(const ShootBehaviour& s) {
    Reply r = Reply::object();
    r["active"] = s.GetActiveWeapon();
    Reply slots = Reply::array();
    for (size_t i = 0; i < s.Weapons().size(); ++i) {
        const InteractiveWeapon* w = s.Weapons()[i].Get();
        // An empty slot is kept as null so that positions in the array match slot numbers: a
        // weapon in slot 1 alone gives null, weapon, null.
        if (!w) {
            slots.push_back(nullptr);
            continue;
        }
        Reply o = Reply::object();
        o["name"] = w->Owner().name;
        o["type"] = InteractiveWeapon::TypeName(w->type);
        o["mode"] = InteractiveWeapon::ModeName(w->mode);
        o["mag"] = w->mag;
        o["fullMag"] = w->fullMag;
        o["spare"] = w->totalBullets;
        slots.push_back(o);
    }
    r["slots"] = slots;
    // These two repeat the ammunition of the weapon in hand at the top level, and are null when
    // there is none.
    const InteractiveWeapon* active = s.GetCurrentWeapon();
    r["mag"] = active ? Reply(active->mag) : Reply(nullptr);
    r["spare"] = active ? Reply(active->totalBullets) : Reply(nullptr);
    return r;
}

void RegisterWeaponCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    // Fire needs the runner itself for Advance. The pointer is stored inside that runner's own
    // table, so the runner must stay at the same address once its rows are added.
    ScenarioRunner* r = &runner;
    using C = ScenarioRunner::Command;
    runner.Add(C{"fire", {arg::Duration("seconds").Required(), arg::Flag("release")},
                 [r](const Args& a, Reply& reply) { Fire(*r, a, reply); }});
    runner.Add(C{"reload", {}, [&e](const Args&, Reply& reply) { Reload(e, reply); }});
    runner.Add(C{"slot", {arg::Whole("id", 0, 2).Required()},
                 [&e](const Args& a, Reply& reply) { Slot(e, a, reply); }});
    runner.Add(C{"pickup", {}, [&e](const Args&, Reply& reply) { PickUp(e, reply); }});
}
