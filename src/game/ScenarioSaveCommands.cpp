// Scenario commands of saved scenes and group relations.
#include "ScenarioSaveCommands.h"

#include <algorithm>
#include <cmath>

#include "ScenarioRunner.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "platform/scene/Engine.h"
#include "saves/SceneSaves.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

// Highest group number a relation may name, inclusive. It also bounds what "set" can do to the
// answer: naming group 1000 makes Grid build 1001 rows of 1001 cells. The messages in
// CheckRelations spell the number out, so change them together.
constexpr int kMaxGroup = 1000;

// "" when `v` is a list of [group, group, relation] with two different groups.
std::string CheckRelations(const nlohmann::json& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const nlohmann::json& e = v[i];
        const std::string where = "entry " + std::to_string(i) + " ";
        if (!e.is_array() || e.size() != 3) return where + "must be [group, group, relation]";
        for (int k = 0; k < 2; ++k) {
            // The type is tested first because get<double> throws on a string or an object.
            // Reading a double lets 2.0 pass as group 2, while 2.5 differs from its floor and is
            // refused.
            if (!e[k].is_number()) return where + "must name groups as whole numbers from 0 to 1000";
            const double d = e[k].get<double>();
            if (d < 0 || d > kMaxGroup || d != std::floor(d))
                return where + "must name groups as whole numbers from 0 to 1000";
        }
        // Both numbers are known to be whole by now, and comparing them as doubles makes 3 and 3.0
        // the same group.
        if (e[0].get<double>() == e[1].get<double>()) return where + "must name two different groups";
        if (!e[2].is_string() || !GroupRelations::Parse(e[2].get_ref<const std::string&>()))
            return where + "must end in \"hostile\", \"neutral\" or \"ally\"";
    }
    return "";
}

// The grid: every group the selector names, every registered one and every
// one a relation names, from 0 up to the highest.
Reply Grid() {
    // Counts are one more than the highest group number, hence the id + 1 below. With 4 selector
    // names and a registered group 6, count becomes 7 and groups 4 to 6 are labelled "Group 4" to
    // "Group 6".
    int count = static_cast<int>(GroupRelations::GroupNames().size());
    if (GroupManager* g = GroupManager::Instance)
        for (int id : g->GetGroupIDs()) count = std::max(count, id + 1);
    // Looks at the second group of each pair only, so it relies on that being the higher number of
    // the two.
    for (const auto& [pair, r] : GroupRelations::NonHostile()) count = std::max(count, pair.second + 1);
    Reply names = Reply::array();
    for (int i = 0; i < count; ++i)
        names.push_back(i < static_cast<int>(GroupRelations::GroupNames().size())
                            ? ReplyText(GroupRelations::GroupNames()[i])
                            : "Group " + std::to_string(i));
    Reply grid = Reply::array();
    for (int a = 0; a < count; ++a) {
        Reply row = Reply::array();
        // The diagonal is written as "self" without asking GroupRelations, as a relation always
        // joins two different groups here.
        for (int b = 0; b < count; ++b) row.push_back(a == b ? "self" : GroupRelations::Name(GroupRelations::Get(a, b)));
        grid.push_back(row);
    }
    Reply out;
    out["groups"] = names;
    out["grid"] = grid;
    return out;
}

void Save(Engine& e, const Args& a, Reply& reply) {
    SceneSaves::SaveResult r = SceneSaves::Save(e, a.Text("slot"));
    if (!r.ok) throw ScenarioError{r.error};
    reply["file"] = ReplyText(r.file);
    reply["objects"] = r.objects;
    reply["thumbnail"] = r.thumbnail;
}

void Load(Engine& e, const Args& a, Reply& reply) {
    SceneSaves::LoadReport r = SceneSaves::Load(e, a.Text("slot"));
    reply["file"] = ReplyText(r.file);
    reply["placed"] = r.placed;
    Reply skipped = Reply::array();
    for (const std::string& s : r.skipped) skipped.push_back(ReplyText(s));
    reply["skipped"] = skipped;
    reply["message"] = ReplyText(r.Message());
    // Thrown last, after the reply is filled, so a file that could not be read still reports its
    // name, counts and message beside the error. Skipped objects alone do not fail the command.
    if (!r.read) throw ScenarioError{r.Message()};
}

void Relations(const Args& a, Reply& reply) {
    // Without "set" the command only reads. The entries are applied in list order, and the casts
    // and the dereferenced Parse result rely on CheckRelations having accepted the list before the
    // scenario started.
    if (a.Has("set"))
        for (const nlohmann::json& e : a.Object("set"))
            GroupRelations::Set(static_cast<int>(e[0].get<double>()), static_cast<int>(e[1].get<double>()),
                                *GroupRelations::Parse(e[2].get<std::string>()));
    // Built after the changes, so the answer shows the relations as they now stand.
    Reply g = Grid();
    reply["groups"] = g["groups"];
    reply["grid"] = g["grid"];
}
}  // namespace

void RegisterSaveCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    runner.Add({"save", {arg::Text("slot").Required()}, [&e](const Args& a, Reply& reply) { Save(e, a, reply); }});
    runner.Add({"load", {arg::Text("slot").Required()}, [&e](const Args& a, Reply& reply) { Load(e, a, reply); }});
    runner.Add({"relations", {arg::List("set", CheckRelations)}, [](const Args& a, Reply& reply) { Relations(a, reply); }});
}
