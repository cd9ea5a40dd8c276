#include "ScenarioCommands.h"

#include <set>

#include "ScenarioRunner.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "platform/ads/AdSdk.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/JsonFields.h"
#include "platform/input/InputModule.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureMaker.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiRect.h"
#include "health/BreakableHealth.h"
#include "health/CollideExplode.h"
#include "health/RedBarrel.h"
#include "health/SyringeBomb.h"
#include "spawner/ObjectSpawner.h"

namespace {
std::vector<ComponentReporter>& Reporters() {
    static std::vector<ComponentReporter> r;
    return r;
}

nlohmann::ordered_json Describe(SceneObject& o) {
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    d["name"] = o.name;
    d["id"] = o.InstanceId();
    d["position"] = ScenarioJson(o.GetTransform().Position());
    d["active"] = o.ActiveInHierarchy();
    if (auto* g = o.GetComponent<GroupIdentity>()) d["group"] = g->ID;
    nlohmann::ordered_json comps = nlohmann::ordered_json::object();
    for (auto& r : Reporters()) r(o, comps);
    d["components"] = comps;
    return d;
}

void Query(Engine& e, const nlohmann::json& c, nlohmann::ordered_json& reply) {
    bool byName = c.contains("name"), byTag = c.contains("tag"), byGroup = c.contains("group");
    std::string name = byName ? ScenarioString(c, "name") : "";
    std::string tag = byTag ? ScenarioString(c, "tag") : "";
    int group = byGroup ? static_cast<int>(ScenarioNumber(c, "group")) : 0;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    auto consider = [&](SceneObject& o) {
        if (byName && o.name != name) return;
        if (byTag && !o.CompareTag(tag)) return;
        if (byGroup) {
            auto* g = o.GetComponent<GroupIdentity>();
            if (!g || g->ID != group) return;
        }
        list.push_back(Describe(o));
    };
    for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
        for (int i = 0; i < s->RootCount(); ++i) {
            SceneObject* root = s->Root(i);
            if (!byName && !byTag && !byGroup) consider(*root);  // no filter: the roots
            else root->ForEachInHierarchy([&](SceneObject& o) { consider(o); });
        }
    reply["objects"] = list;
}
}  // namespace

void AddComponentReporter(ComponentReporter r) { Reporters().push_back(std::move(r)); }

namespace {
nlohmann::ordered_json Entries(const std::vector<AssetRef<ObjectData>>& list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (auto& e : list) {
        if (!e) continue;
        nlohmann::ordered_json d = nlohmann::ordered_json::object();
        d["name"] = e->Name;
        d["template"] = e->Prefab ? e->Prefab->Id() : "";
        d["lockedByAd"] = e->lockedByAd;
        d["savePurchase"] = e->savePurchase;
        d["countToBuy"] = e->countToBuy;
        out.push_back(d);
    }
    return out;
}

ObjectSpawner& RequireSpawner() {
    if (!ObjectSpawner::Instance) throw ScenarioError{"no spawner in this scene"};
    return *ObjectSpawner::Instance;
}

InputModule& RequireInput() {
    InputModule* m = InputModule::Current();
    if (!m) throw ScenarioError{"no input module"};
    return *m;
}

// Presses or releases a key by name; "mouse N" names a mouse button.
void Press(const std::string& key, bool down) {
    InputModule& in = RequireInput();
    if (key.rfind("mouse ", 0) == 0) {
        int b = std::atoi(key.c_str() + 6);
        in.Inject(InputEvent::MouseButton(b, down, {0, 0}));
    } else {
        in.Inject(InputEvent::Key(key, down));
    }
}

void ReportGameComponents(SceneObject& o, nlohmann::ordered_json& c) {
    if (auto* h = o.GetComponent<HealthManager>()) {
        c["killReason"] = h->KillReason();
        c["dead"] = h->dead;
        if (auto* b = dynamic_cast<BreakableHealth*>(h)) c["health"] = FloatForJson(b->health);
        if (auto* r = dynamic_cast<RedBarrel*>(h)) c["explode"] = r->explode;
    }
    if (auto* ce = o.GetComponent<CollideExplode>()) c["explode"] = ce->explode;
    if (auto* sb = o.GetComponent<SyringeBomb>()) {
        c["explode"] = sb->explode;
        c["syringeUses"] = sb->syringeUses;
    }
}
}  // namespace

void RegisterScenarioCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        AddComponentReporter(ReportGameComponents);
    }
    runner.Register("catalogue", [](const nlohmann::json&, nlohmann::ordered_json& reply) {
        ObjectSpawner& s = RequireSpawner();
        reply["npc"] = Entries(s.npcObjects);
        reply["props"] = Entries(s.propsObjects);
        reply["weapons"] = Entries(s.weaponsObjects);
        reply["syringes"] = Entries(s.syringeObjects);
    });
    runner.Register("select", [](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        ObjectSpawner& s = RequireSpawner();
        std::string name = ScenarioString(c, "name");
        ObjectData* found = nullptr;
        for (ObjectData* d : s.AllEntries())
            if (d->Name == name) found = d;
        if (!found) throw ScenarioError{"no catalogue entry named \"" + name + "\""};
        s.SelectItemToSpawn(found, false);
        reply["selected"] = s.selectedObject ? s.selectedObject->Name : "";
        reply["adRequested"] = s.reservedForAdUnlock == found;
    });
    runner.Register("aim", [](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        Camera* cam = Camera::Main();
        if (!cam) throw ScenarioError{"no main camera"};
        Transform& t = cam->GetTransform();
        if (c.contains("from")) t.SetPosition(ScenarioVector(c, "from"));
        t.LookAt(ScenarioVector(c, "at"));
        reply["from"] = ScenarioJson(t.Position());
    });
    runner.Register("spawn", [&e](const nlohmann::json&, nlohmann::ordered_json& reply) {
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
        nlohmann::ordered_json made = nlohmann::ordered_json::array();
        for (int id : members())
            if (!before.count(id)) made.push_back(id);
        reply["preview"] = s.previewObject ? ScenarioJson(s.previewObject->GetTransform().Position()) : nullptr;
        reply["spawned"] = made;
    });
    runner.Register("screenshot", [&e](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        std::string file = ScenarioString(c, "file");
        RenderModule* r = e.Module<RenderModule>();
        Texture shot;
        if (!r || !r->ReadScreen(shot)) throw ScenarioError{"no picture to read: screenshots need a window"};
        std::string error;
        if (!ImageFile::WritePng(file, shot, error)) throw ScenarioError{error};
        reply["file"] = file;
    });
    runner.Register("tap", [&runner](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        std::string path = ScenarioString(c, "path");
        Engine& eng = runner.GetEngine();
        SceneObject* target = eng.Find(path);
        if (!target) throw ScenarioError{"no object at \"" + path + "\""};
        auto* widget = target->GetComponent<UiRect>();
        if (!widget) throw ScenarioError{"\"" + path + "\" is not a widget"};
        Rect screen = widget->ScreenRect();  // pixels, top-left origin, as input events take them
        Vector2 at{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
        // A finger-like tap: down, one frame, up, one frame.
        InputModule& in = RequireInput();
        in.Inject(InputEvent::MouseMove(at));
        in.Inject(InputEvent::MouseButton(0, true, at));
        eng.Frame(ScenarioRunner::kFrameTime);
        in.Inject(InputEvent::MouseButton(0, false, at));
        eng.Frame(ScenarioRunner::kFrameTime);
        reply["at"] = {FloatForJson(at.x), FloatForJson(at.y)};
    });
    runner.Register("key", [&runner](const nlohmann::json& c, nlohmann::ordered_json&) {
        std::string key = ScenarioString(c, "name");
        Press(key, true);
        runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
        Press(key, false);
        runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
    });
    runner.Register("button", [&runner](const nlohmann::json& c, nlohmann::ordered_json&) {
        std::string name = ScenarioString(c, "name");
        float hold = c.contains("hold") ? ScenarioNumber(c, "hold") : ScenarioRunner::kFrameTime;
        const InputMap& map = RequireInput().Map();
        std::string key;
        for (auto& b : map.buttons)
            if (b.name == name && !b.keys.empty()) key = b.keys[0];
        for (auto& a : map.axes)
            if (key.empty() && a.name == name && !a.positive.empty()) key = a.positive[0];
        if (key.empty()) throw ScenarioError{"no virtual button or axis named \"" + name + "\""};
        Press(key, true);
        runner.Advance(std::max(hold, ScenarioRunner::kFrameTime));
        Press(key, false);
        runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
    });
    runner.Register("damage", [&e](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        std::string name = ScenarioString(c, "name");
        float amount = ScenarioNumber(c, "amount");
        SceneObject* target = nullptr;
        for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
            for (int i = 0; i < s->RootCount() && !target; ++i)
                s->Root(i)->ForEachInHierarchy([&](SceneObject& o) {
                    if (!target && o.name == name && !o.IsDestroying()) target = &o;
                });
        if (!target) throw ScenarioError{"no object named \"" + name + "\""};
        target->SendMessageUpwards("HitCallback", HealthManager::DamageInfo(target->GetTransform().Position(),
                                                                          Vector3::zero(), amount, nullptr, nullptr));
        reply["id"] = target->InstanceId();
    });
    runner.Register("advance", [&runner](const nlohmann::json& c, nlohmann::ordered_json&) {
        float s = ScenarioNumber(c, "seconds");
        if (s < 0) throw ScenarioError{"\"seconds\" must not be negative"};
        runner.Advance(s);
    });
    runner.Register("query", [&e](const nlohmann::json& c, nlohmann::ordered_json& reply) { Query(e, c, reply); });
    runner.Register("place", [&e](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        std::string id = ScenarioString(c, "template");
        Vector3 at = ScenarioVector(c, "at");
        std::string error;
        auto* t = dynamic_cast<Template*>(e.Assets().LoadAny(id, &error));
        if (!t) throw ScenarioError{error.empty() ? "\"" + id + "\" is not a template" : error};
        SceneObject* o = Instantiate(t, at, t->Root().GetTransform().LocalRotation());
        if (c.contains("group")) {
            int g = static_cast<int>(ScenarioNumber(c, "group"));
            if (GroupManager::Instance) GroupManager::Instance->AddToGroup(g, o);
            else throw ScenarioError{"no group registry in this scene"};
        }
        reply["object"] = Describe(*o);
    });
    runner.Register("prefs", [](const nlohmann::json&, nlohmann::ordered_json& reply) {
        reply["values"] = nlohmann::ordered_json::parse(Prefs::Dump());
    });
    runner.Register("events", [](const nlohmann::json&, nlohmann::ordered_json& reply) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (auto& ev : analytics::Sdk::Events()) {
            nlohmann::ordered_json item = nlohmann::ordered_json::object();
            item["name"] = ev.name;
            nlohmann::ordered_json params = nlohmann::ordered_json::object();
            for (auto& p : ev.parameters) {
                if (p.isNumber) params[p.name] = p.numberValue;
                else params[p.name] = p.stringValue;
            }
            item["parameters"] = params;
            list.push_back(item);
        }
        reply["events"] = list;
    });
    runner.Register("log", [](const nlohmann::json&, nlohmann::ordered_json& reply) {
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        for (auto& l : Log::History()) lines.push_back((l.level == LogLevel::Error ? "error: " : "warning: ") + l.text);
        reply["lines"] = lines;
    });
    runner.Register("ads", [](const nlohmann::json& c, nlohmann::ordered_json& reply) {
        ads::Settings& s = ads::Service::Config();
        if (c.contains("fill")) {
            if (!c["fill"].is_boolean()) throw ScenarioError{"\"fill\" must be true or false"};
            s.fill = c["fill"].get<bool>();
        }
        if (c.contains("watch")) {
            std::string w = ScenarioString(c, "watch");
            if (w == "complete") s.watch = ads::Settings::Watch::Complete;
            else if (w == "skip") s.watch = ads::Settings::Watch::Skip;
            else throw ScenarioError{"\"watch\" must be \"complete\" or \"skip\""};
        }
        reply["presented"] = {{"interstitial", ads::Service::Presented(ads::AdFormat::Interstitial)},
                              {"rewarded", ads::Service::Presented(ads::AdFormat::Rewarded)}};
        reply["rewards"] = ads::Service::Rewards();
    });
}
