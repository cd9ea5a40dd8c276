#include "ScenarioCommands.h"

#include <cmath>
#include <set>

#include "ScenarioRunner.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "platform/ads/AdSdk.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/input/InputModule.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureMaker.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiRect.h"
#include "health/HealthManager.h"
#include "spawner/ObjectSpawner.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

// Group numbers a scenario may name.
constexpr int kMaxGroup = 1000;
// The largest single hit a scenario may deal.
constexpr double kMaxDamage = 1e6;

ObjectSpawner& RequireSpawner() {
    if (!ObjectSpawner::Instance) throw ScenarioError{"no spawner in this scene"};
    return *ObjectSpawner::Instance;
}

InputModule& RequireInput() {
    InputModule* m = InputModule::Current();
    if (!m) throw ScenarioError{"no input module"};
    return *m;
}

// A key name, or "mouse N" for mouse button N (0 left, 1 middle, 2 right, up to 4).
std::string CheckKeyName(const nlohmann::json& v) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.rfind("mouse ", 0) != 0) return "";
    if (s.size() == 7 && s[6] >= '0' && s[6] <= '4') return "";
    return "must be a key name or \"mouse N\" with N from 0 to 4";
}

// Presses or releases a key by name; "mouse N" names a mouse button.
void Press(const std::string& key, bool down) {
    InputModule& in = RequireInput();
    if (key.rfind("mouse ", 0) == 0) in.Inject(InputEvent::MouseButton(key[6] - '0', down, {0, 0}));
    else in.Inject(InputEvent::Key(key, down));
}

Reply Entries(const std::vector<AssetRef<ObjectData>>& list) {
    Reply out = Reply::array();
    for (auto& e : list) {
        if (!e) continue;
        Reply d = Reply::object();
        d["name"] = ReplyText(e->Name);
        d["template"] = ReplyText(e->Prefab ? e->Prefab->Id() : "");
        d["lockedByAd"] = e->lockedByAd;
        d["savePurchase"] = e->savePurchase;
        d["countToBuy"] = e->countToBuy;
        out.push_back(d);
    }
    return out;
}

// Objects of the active scene, then of the persistent root.
template <class F> void ForEachObject(Engine& e, F&& f) {
    for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
        for (int i = 0; i < s->RootCount(); ++i) s->Root(i)->ForEachInHierarchy(f);
}

void Query(Engine& e, const Args& a, Reply& reply) {
    bool byName = a.Has("name"), byTag = a.Has("tag"), byGroup = a.Has("group");
    Reply list = Reply::array();
    auto consider = [&](SceneObject& o) {
        if (byName && o.name != a.Text("name")) return;
        if (byTag && !o.CompareTag(a.Text("tag"))) return;
        if (byGroup) {
            auto* g = o.GetComponent<GroupIdentity>();
            if (!g || g->ID != a.Whole("group")) return;
        }
        list.push_back(DescribeForQuery(o));
    };
    if (byName || byTag || byGroup) ForEachObject(e, consider);
    else  // no filter: the roots
        for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
            for (int i = 0; i < s->RootCount(); ++i) consider(*s->Root(i));
    reply["objects"] = list;
}

void Place(Engine& e, const Args& a, Reply& reply) {
    const std::string& id = a.Text("template");
    // Refuse before anything is made, so a failed place leaves no object behind.
    if (a.Has("group") && !GroupManager::Instance) throw ScenarioError{"no group registry in this scene"};
    std::string error;
    auto* t = dynamic_cast<Template*>(e.Assets().LoadAny(id, &error));
    if (!t) throw ScenarioError{error.empty() ? "\"" + id + "\" is not a template" : error};
    SceneObject* o = PlaceTemplateCopy(e, *t, a.Point("at"), t->Root().GetTransform().LocalRotation());
    if (a.Has("group")) GroupManager::Instance->AddToGroup(a.Whole("group"), o);
    reply["object"] = DescribeForQuery(*o);
}

void Spawn(Engine& e, Reply& reply) {
    ObjectSpawner& s = RequireSpawner();
    // The preview follows the aim in the frame tick: let it catch up first.
    e.Frame(ScenarioRunner::kFrameTime);
    auto members = [] {
        std::set<int> ids;
        if (GroupManager::Instance)
            for (int id : GroupManager::Instance->GetGroupIDs())
                for (auto& r : GroupManager::Instance->GetGroup(id)) ids.insert(r->InstanceId());
        return ids;
    };
    std::set<int> before = members();
    s.SpawnObject();
    Reply made = Reply::array();
    for (int id : members())
        if (!before.count(id)) made.push_back(id);
    reply["preview"] = s.previewObject ? ReplyPoint(s.previewObject->GetTransform().Position()) : Reply(nullptr);
    reply["spawned"] = made;
}

void Tap(Engine& e, const Args& a, Reply& reply) {
    const std::string& path = a.Text("path");
    SceneObject* target = e.Find(path);
    if (!target) throw ScenarioError{"no object at \"" + path + "\""};
    auto* widget = target->GetComponent<UiRect>();
    if (!widget) throw ScenarioError{"\"" + path + "\" is not a widget"};
    Rect screen = widget->ScreenRect();  // pixels, top-left origin, as input events take them
    Vector2 at{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
    // A finger-like tap: down, one frame, up, one frame.
    InputModule& in = RequireInput();
    in.Inject(InputEvent::MouseMove(at));
    in.Inject(InputEvent::MouseButton(0, true, at));
    e.Frame(ScenarioRunner::kFrameTime);
    in.Inject(InputEvent::MouseButton(0, false, at));
    e.Frame(ScenarioRunner::kFrameTime);
    reply["at"] = Reply::array({ReplyNumber(at.x), ReplyNumber(at.y)});
}

void HoldButton(ScenarioRunner& runner, const Args& a) {
    const std::string& name = a.Text("name");
    float hold = a.Has("hold") ? a.Number("hold") : ScenarioRunner::kFrameTime;
    const InputMap& map = RequireInput().Map();
    std::string key;
    for (auto& b : map.buttons)
        if (b.name == name && !b.keys.empty()) key = b.keys[0];
    for (auto& ax : map.axes)
        if (key.empty() && ax.name == name && !ax.positive.empty()) key = ax.positive[0];
    if (key.empty()) throw ScenarioError{"no virtual button or axis named \"" + name + "\""};
    Press(key, true);
    runner.Advance(std::max(hold, ScenarioRunner::kFrameTime));
    Press(key, false);
    runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
}

void Damage(Engine& e, const Args& a, Reply& reply) {
    const std::string& name = a.Text("name");
    SceneObject* target = nullptr;
    ForEachObject(e, [&](SceneObject& o) {
        if (!target && o.name == name && !o.IsDestroying()) target = &o;
    });
    if (!target) throw ScenarioError{"no object named \"" + name + "\""};
    target->SendMessageUpwards("HitCallback", HealthManager::DamageInfo(target->GetTransform().Position(), Vector3::zero(),
                                                                      a.Number("amount"), nullptr, nullptr));
    reply["id"] = target->InstanceId();
}

void Select(const Args& a, Reply& reply) {
    ObjectSpawner& s = RequireSpawner();
    const std::string& name = a.Text("name");
    ObjectData* found = nullptr;
    for (ObjectData* d : s.AllEntries())
        if (d->Name == name) found = d;
    if (!found) throw ScenarioError{"no catalogue entry named \"" + name + "\""};
    s.SelectItemToSpawn(found, false);
    reply["selected"] = ReplyText(s.selectedObject ? s.selectedObject->Name : "");
    reply["adRequested"] = s.reservedForAdUnlock == found;
}

void Aim(const Args& a, Reply& reply) {
    Camera* cam = Camera::Main();
    if (!cam) throw ScenarioError{"no main camera"};
    Transform& t = cam->GetTransform();
    if (a.Has("from")) t.SetPosition(a.Point("from"));
    if (Vector3::Distance(t.Position(), a.Point("at")) < 1e-4f) throw ScenarioError{"\"at\" is where the camera is"};
    t.LookAt(a.Point("at"));
    reply["from"] = ReplyPoint(t.Position());
}

void Screenshot(Engine& e, const Args& a, Reply& reply) {
    const std::string& file = a.Text("file");
    RenderModule* r = e.Module<RenderModule>();
    Texture shot;
    if (!r || !r->ReadScreen(shot)) throw ScenarioError{"no picture to read: screenshots need a window"};
    std::string error;
    if (!ImageFile::WritePng(file, shot, error)) throw ScenarioError{error};
    reply["file"] = ReplyText(file);
}

void PrefsValues(Reply& reply) {
    // The store dumps with replacement characters; parse without throwing all the same.
    Reply values = Reply::parse(Prefs::Dump(), nullptr, false);
    if (values.is_discarded()) throw ScenarioError{"the preference store could not be read back"};
    reply["values"] = values;
}

void Events(Reply& reply) {
    Reply list = Reply::array();
    for (auto& ev : analytics::Sdk::Events()) {
        Reply item = Reply::object();
        item["name"] = ReplyText(ev.name);
        Reply params = Reply::object();
        for (auto& p : ev.parameters) {
            if (p.isNumber) params[ReplyText(p.name)] = std::isfinite(p.numberValue) ? Reply(p.numberValue) : Reply(nullptr);
            else params[ReplyText(p.name)] = ReplyText(p.stringValue);
        }
        item["parameters"] = params;
        list.push_back(item);
    }
    reply["events"] = list;
}

void LogLines(Reply& reply) {
    Reply lines = Reply::array();
    for (auto& l : Log::History()) lines.push_back(ReplyText((l.level == LogLevel::Error ? "error: " : "warning: ") + l.text));
    reply["lines"] = lines;
}

void Ads(const Args& a, Reply& reply) {
    ads::Settings& s = ads::Service::Config();
    if (a.Has("fill")) s.fill = a.Flag("fill");
    if (a.Has("watch")) s.watch = a.Text("watch") == "skip" ? ads::Settings::Watch::Skip : ads::Settings::Watch::Complete;
    reply["presented"] = {{"interstitial", ads::Service::Presented(ads::AdFormat::Interstitial)},
                          {"rewarded", ads::Service::Presented(ads::AdFormat::Rewarded)}};
    reply["rewards"] = ads::Service::Rewards();
}
}  // namespace

SceneObject* PlaceTemplateCopy(Engine& e, Template& t, Vector3 at, Quaternion rotation) {
    SceneObject* o = Instantiate(&t, at, rotation);
    if (!o) throw ScenarioError{"\"" + t.Id() + "\" could not be copied"};
    // A copy standing inside static scenery is pushed clear of it, as the
    // spawner does; one that cannot be cleared is not placed.
    if (!Physics::PushOutOfScenery(*o)) {
        e.DestroyNow(o);
        throw ScenarioError{"\"" + t.Id() + "\" stands inside the scenery there and cannot be pushed clear"};
    }
    return o;
}

void RegisterScenarioCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    ScenarioRunner* r = &runner;
    using C = ScenarioRunner::Command;
    const std::vector<C> table = {
        {"advance", {arg::Duration("seconds").Required()}, [r](const Args& a, Reply&) { r->Advance(a.Number("seconds")); }},
        {"query",
         {arg::Text("name", false), arg::Text("tag", false), arg::Whole("group", 0, kMaxGroup)},
         [&e](const Args& a, Reply& reply) { Query(e, a, reply); }},
        {"place",
         {arg::Text("template").Required(), arg::Point("at").Required(), arg::Whole("group", 0, kMaxGroup)},
         [&e](const Args& a, Reply& reply) { Place(e, a, reply); }},
        {"ads",
         {arg::Flag("fill"), arg::Choice("watch", {"complete", "skip"})},
         [](const Args& a, Reply& reply) { Ads(a, reply); }},
        {"catalogue", {}, [](const Args&, Reply& reply) {
             ObjectSpawner& s = RequireSpawner();
             reply["npc"] = Entries(s.npcObjects);
             reply["props"] = Entries(s.propsObjects);
             reply["weapons"] = Entries(s.weaponsObjects);
             reply["syringes"] = Entries(s.syringeObjects);
         }},
        {"select", {arg::Text("name").Required()}, [](const Args& a, Reply& reply) { Select(a, reply); }},
        {"aim", {arg::Point("from"), arg::Point("at").Required()}, [](const Args& a, Reply& reply) { Aim(a, reply); }},
        {"spawn", {}, [&e](const Args&, Reply& reply) { Spawn(e, reply); }},
        {"tap", {arg::Text("path").Required()}, [&e](const Args& a, Reply& reply) { Tap(e, a, reply); }},
        {"key",
         {[] {
             ScenarioArg name = arg::Text("name").Required();
             name.check = CheckKeyName;
             return name;
         }()},
         [&e](const Args& a, Reply&) {
             Press(a.Text("name"), true);
             e.Frame(ScenarioRunner::kFrameTime);
             Press(a.Text("name"), false);
             e.Frame(ScenarioRunner::kFrameTime);
         }},
        {"button", {arg::Text("name").Required(), arg::Duration("hold")}, [r](const Args& a, Reply&) { HoldButton(*r, a); }},
        {"damage",
         {arg::Text("name").Required(), arg::Number("amount", 0.0, kMaxDamage).Required()},
         [&e](const Args& a, Reply& reply) { Damage(e, a, reply); }},
        {"screenshot", {arg::Text("file").Required()}, [&e](const Args& a, Reply& reply) { Screenshot(e, a, reply); }},
        {"prefs", {}, [](const Args&, Reply& reply) { PrefsValues(reply); }},
        {"events", {}, [](const Args&, Reply& reply) { Events(reply); }},
        {"log", {}, [](const Args&, Reply& reply) { LogLines(reply); }},
    };
    for (const C& c : table) runner.Add(c);
}
