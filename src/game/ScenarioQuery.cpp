/*
 * Builds the `query` answer for one object from its own data and from reporters that other code
 * registers in a shared list. DescribeForQuery offers each component to each reporter, and the
 * reporters write through a QueryFields into that component's JSON. One nonFinite flag is passed
 * through the whole object, so a single bad number anywhere marks it.
 */
#include "ScenarioQuery.h"

#include <vector>

#include "ai/GroupIdentity.h"
#include "game/ScenarioRunner.h"
#include "platform/scene/JsonFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Types.h"
#include "spawner/ObjectSpawner.h"

namespace {
struct Reporter {
    std::string key;
    std::function<bool(Component&, QueryFields&)> report;
};

std::vector<Reporter>& Reporters() {
    // The list is created on first use, so a registration can come at any time, even during static
    // initialization.
    static std::vector<Reporter> r;
    return r;
}

// The spawner's see-through copy, or a part of it.
bool IsPreview(SceneObject& o) {
    SceneObject* preview = ObjectSpawner::Instance ? ObjectSpawner::Instance->previewObject.Get() : nullptr;
    if (!preview) return false;
    // The walk starts at the object itself, so the preview's root counts as well as its parts.
    for (SceneObject* p = &o; p; p = p->Parent())
        if (p == preview) return true;
    return false;
}
}  // namespace

void QueryFields::Add(const std::string& name, bool v) { out_[ReplyText(name)] = v; }
void QueryFields::Add(const std::string& name, int v) { out_[ReplyText(name)] = v; }
void QueryFields::Add(const std::string& name, float v) { out_[ReplyText(name)] = ReplyNumber(v, &nonFinite_); }
void QueryFields::Add(const std::string& name, std::string_view v) { out_[ReplyText(name)] = ReplyText(v); }

void AddQueryReporter(std::string key, std::function<bool(Component&, QueryFields&)> reporter) {
    for (auto& r : Reporters())
        if (r.key == key) {
            // Replacing in place keeps the reporter's position, and with it the order in which
            // fields are written.
            r.report = std::move(reporter);
            return;
        }
    Reporters().push_back({std::move(key), std::move(reporter)});
}

nlohmann::ordered_json DescribeForQuery(SceneObject& o) {
    bool nonFinite = false;
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    d["name"] = ReplyText(o.name);
    d["id"] = o.InstanceId();
    d["position"] = ReplyPoint(o.GetTransform().Position(), &nonFinite);
    d["active"] = o.ActiveInHierarchy();
    if (auto* g = o.GetComponent<GroupIdentity>()) d["group"] = g->ID;
    d["preview"] = IsPreview(o);
    nlohmann::ordered_json comps = nlohmann::ordered_json::object();
    for (int i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (!c) continue;
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        QueryFields q(fields, nonFinite);
        bool known = false;
        // The call stands left of the `||` on purpose: the other way round, the first match would
        // stop later reporters from adding their fields.
        for (auto& r : Reporters()) known = r.report(*c, q) || known;
        // A component no reporter recognizes is left out of the answer.
        if (!known) continue;
        // A second component of one type is "Type#2", a third "Type#3".
        std::string type = ReplyText(Types::NameOf(*c));
        // The C++ type name is the fallback for a component without a name in Types.
        if (type.empty()) type = ReplyText(ReadableTypeName(typeid(*c).name()));
        std::string key = type;
        for (int n = 2; comps.contains(key); ++n) key = type + "#" + std::to_string(n);
        comps[key] = fields;
    }
    d["components"] = comps;
    if (nonFinite) d["nonFinite"] = true;
    return d;
}
