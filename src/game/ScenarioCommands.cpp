#include "ScenarioCommands.h"

#include "ScenarioRunner.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "platform/ads/AdSdk.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/JsonFields.h"
#include "platform/store/Prefs.h"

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

void RegisterScenarioCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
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
