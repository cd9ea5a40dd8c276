// Scenario commands of the drag tool and the undo history.
#include "ScenarioSandboxCommands.h"

#include "ScenarioRunner.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "sandboxtools/DragTool.h"
#include "sandboxtools/UndoHistory.h"
#include "spawner/ObjectSpawner.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

// A null object becomes a JSON null, so Drag can pass on whatever the tool returns and a miss
// shows as "held": null instead of failing the command.
Reply Who(SceneObject* o) {
    if (!o) return nullptr;
    Reply r = Reply::object();
    r["name"] = ReplyText(o->name);
    r["id"] = o->InstanceId();
    return r;
}

Reply Vec(Vector3 v) { return Reply::array({v.x, v.y, v.z}); }

void Drag(Engine& e, const Args& a, Reply& reply) {
    DragTool* d = DragTool::Instance;
    if (!d) throw ScenarioError{"no drag tool in this scene"};
    bool hold = a.Flag("hold");
    if (hold) {
        ObjectSpawner* s = ObjectSpawner::Instance;
        if (!s || s->currentTool != ObjectSpawner::toolType::objectDrag)
            throw ScenarioError{"the drag tool is not in hand (choose it with {\"cmd\":\"tool\",\"type\":3})"};
        // The aim follows the camera in the frame tick: let it catch up first.
        if (!d->IsHolding()) e.Frame(ScenarioRunner::kFrameTime);
        // Taking hold comes before pull and turn so that both act on the object this same command
        // has just picked up.
        d->Hold(true);
        if (a.Has("pull")) d->ChangeDistance(a.Number("pull"));
        if (a.Has("turn")) d->Turn(a.Number("turn"));
        reply["held"] = Who(d->HeldObject());
        // Without a held object there is no distance to report, so the member is null and the
        // command still succeeds.
        reply["distance"] = d->IsHolding() ? Reply(d->Distance()) : Reply(nullptr);
    } else {
        // Object and body are fetched before the release, while the tool is still asked about a
        // current hold. The velocity is read after it, so the reply shows the speed the body is
        // let go with.
        SceneObject* held = d->HeldObject();
        PhysicsBody* body = d->HeldBody();
        d->Hold(false);
        reply["released"] = Who(held);
        reply["velocity"] = body ? Vec(body->Velocity()) : Reply(nullptr);
    }
}

void Step(bool undo, Reply& reply) {
    UndoHistory& h = UndoHistory::Get();
    // Asked before the step runs, so it names the entry about to be undone or redone and not the
    // one that is next afterwards.
    std::string kind = undo ? h.NextUndo() : h.NextRedo();
    bool done = undo ? h.Undo() : h.Redo();
    reply[undo ? "undone" : "redone"] = done ? Reply(kind) : Reply(nullptr);
    reply["undo"] = h.UndoCount();
    reply["redo"] = h.RedoCount();
}
}  // namespace

void RegisterSandboxCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    runner.Add({"drag",
                {arg::Flag("hold").Required(), arg::Number("pull", -25, 25), arg::Number("turn", -360, 360)},
                [&e](const Args& a, Reply& reply) { Drag(e, a, reply); }});
    runner.Add({"undo", {}, [](const Args&, Reply& reply) { Step(true, reply); }});
    runner.Add({"redo", {}, [](const Args&, Reply& reply) { Step(false, reply); }});
}
