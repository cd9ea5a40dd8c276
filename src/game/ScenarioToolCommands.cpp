// Scenario commands of the remover and freeze tools, and what `query` says
// about frozen and outlined objects.
#include "ScenarioToolCommands.h"
#include "ScenarioQuery.h"
#include "ScenarioRunner.h"
#include "platform/render/Outline.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"
#include "spawner/ObjectTool.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

ObjectSpawner& Spawner() {
    if (!ObjectSpawner::Instance) throw ScenarioError{"no spawner in this scene"};
    return *ObjectSpawner::Instance;
}

void ReportFreeze(Freeze& f, QueryFields& q) { q.Add("isFreeze", f.isFreeze); }

void ReportOutline(ObjectForSpawn& s, QueryFields& q) {
    // An object without an outline gets no "outlined" member at all, which keeps it apart from one
    // whose outline is switched off (false).
    if (Outline* o = s.outline.Get()) q.Add("outlined", o->Enabled());
}

void Tool(const Args& a, Reply& reply) {
    ObjectSpawner& s = Spawner();
    s.SelectToolType(a.Whole("type"));
    // Read back from the spawner instead of echoing the argument, so the reply shows the tool that
    // is really selected.
    reply["tool"] = static_cast<int>(s.currentTool);
}

void Use(Engine& e, Reply& reply) {
    ObjectSpawner& s = Spawner();
    // The aim follows the camera in the frame tick: let it catch up first.
    e.Frame(ScenarioRunner::kFrameTime);
    ObjectTool* aim = s.objectTool.Get();
    if (!aim) throw ScenarioError{"the spawner has no tool aim"};
    // Both members stay null when nothing is aimed at, in which case the tool is not used either,
    // and also when the current tool is neither the remover nor the freezer.
    Reply removed = nullptr, frozen = nullptr;
    if (ObjectForSpawn* target = aim->obj.Get()) {
        SceneObject& o = target->Owner();
        // Name and id are copied before UseTool, because the remover may take the object away and
        // it must not be read after that.
        Reply who = Reply::object();
        who["name"] = ReplyText(o.name);
        who["id"] = o.InstanceId();
        ObjectSpawner::toolType tool = s.currentTool;
        s.UseTool();
        if (tool == ObjectSpawner::toolType::objectRemover) {
            removed = who;
        } else if (tool == ObjectSpawner::toolType::objectFreeze) {
            // Looked up only after the tool has run, so the flag is the new state. A missing
            // component counts as not frozen.
            Freeze* f = o.GetComponent<Freeze>();
            who["isFreeze"] = f && f->isFreeze;
            frozen = who;
        }
    }
    reply["removed"] = removed;
    reply["frozen"] = frozen;
}
}  // namespace

void RegisterToolCommands(ScenarioRunner& runner) {
    AddQueryReporter<Freeze>("Freeze", &ReportFreeze);
    AddQueryReporter<ObjectForSpawn>("ObjectForSpawn", &ReportOutline);
    Engine& e = runner.GetEngine();
    runner.Add({"tool", {arg::Whole("type", 0, 3).Required()}, [](const Args& a, Reply& reply) { Tool(a, reply); }});
    runner.Add({"use", {}, [&e](const Args&, Reply& reply) { Use(e, reply); }});
}
