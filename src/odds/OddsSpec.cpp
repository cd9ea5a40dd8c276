/*
 * Turns the JSON of a staged fight into an OddsSpec and back, refusing a bad shape with a message
 * that says where it is. GroupsProblem and PropsProblem walk the JSON and return the first Problem
 * they meet; the Read functions then convert without checking, so they may only get JSON that
 * passed. Parse does both in that order for a whole fight, ParseFile feeds it from disk, and
 * CheckOddsGroups and CheckOddsProps put the same checks behind one-member messages. Parse asks
 * for at least two groups, while CheckOddsGroups accepts one.
 */
#include "odds/OddsSpec.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {
using json = nlohmann::json;

const char* kGroupsShape =
    "must map group numbers (\"0\" to \"1000\") to [NPC name, count from 1 to 200] or a list of those";
// Points of props lie within this many metres of the origin.
constexpr double kMaxCoordinate = 100000.0;

std::string Quoted(const std::string& key) { return "[\"" + key + "\"]"; }
std::string Index(size_t i) { return "[" + std::to_string(i) + "]"; }

// Judges the value as a double, so 5 and 5.0 both pass while 5.5 and the string "5" do not. Both
// bounds belong to the range, and a later get<int>() has no fraction to lose.
bool WholeIn(const json& v, double low, double high) {
    if (!v.is_number()) return false;
    double n = v.get<double>();
    return std::isfinite(n) && std::floor(n) == n && n >= low && n <= high;
}

// A problem and where it is, relative to the member checked ("" for the member itself).
struct Problem {
    std::string where, what;
    // Decided by `what` alone: an empty `where` is a real place, the member itself.
    bool Empty() const { return what.empty(); }
};

// ["Rifleman", 5]
Problem CheckPair(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2) return {where, "must be [NPC name, count]"};
    // get_ref throws on a value of another type, so is_string has to be tested first.
    if (!v[0].is_string() || v[0].get_ref<const std::string&>().empty())
        return {where + "[0]", "must be an NPC name"};
    if (!WholeIn(v[1], 1, 200)) return {where + "[1]", "must be a whole number from 1 to 200"};
    return {};
}

Problem GroupsProblem(const json& v, bool atLeastTwo) {
    if (!v.is_object()) return {"", "must be an object"};
    if (v.empty()) return {"", "must name at least one group"};
    if (atLeastTwo && v.size() < 2) return {"", "must name at least two groups to fight"};
    int total = 0;
    // JSON keys differ as text, not as numbers: "1" and "01" are two keys, yet both parse to 1,
    // and the second is refused.
    std::set<int> seen;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        // stoi comes last on purpose: by then the key is one to four digits, so it can neither
        // throw nor overflow. "1001" gets through the digit tests and fails on the range.
        if (key.empty() || key.size() > 4 || key.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(key) > kOddsMaxGroup)
            return {Quoted(key), "is not a group number from \"0\" to \"1000\""};
        if (!seen.insert(std::stoi(key)).second) return {Quoted(key), "names a group given before"};
        const json& entry = it.value();
        // One kind ["Rifleman", 5], or a list of kinds [["Rifleman", 3], ["Brawler", 2]].
        if (entry.is_array() && !entry.empty() && entry[0].is_array()) {
            for (size_t i = 0; i < entry.size(); ++i) {
                Problem p = CheckPair(entry[i], Quoted(key) + Index(i));
                if (!p.Empty()) return p;
                total += entry[i][1].get<int>();
            }
            // Each kind may reach 200 by itself, so the sum needs its own limit: 150 of one kind
            // and 100 of another pass CheckPair but make 250.
            int inGroup = 0;
            for (const json& pair : entry) inGroup += pair[1].get<int>();
            if (inGroup > kOddsMaxFighters) return {Quoted(key), "must place at most 200 NPCs in a group"};
        } else {
            // An empty array and a value that is no array land here too, and CheckPair refuses
            // both as not being a pair.
            Problem p = CheckPair(entry, Quoted(key));
            if (!p.Empty()) return p;
            total += entry[1].get<int>();
        }
    }
    // Can only be judged after the last group: three groups of 150 each keep the limit per group
    // but make 450.
    if (total > kOddsMaxFightersInAll) return {"", "must place at most 400 NPCs in all"};
    return {};
}

Problem PropsProblem(const json& v) {
    if (!v.is_array()) return {"", "must be a list of {\"template\": id, \"at\": [x, y, z]}"};
    if (v.size() > static_cast<size_t>(kOddsMaxProps)) return {"", "must hold at most 200 props"};
    for (size_t i = 0; i < v.size(); ++i) {
        const json& p = v[i];
        const std::string where = Index(i);
        if (!p.is_object()) return {where, "must be {\"template\": id, \"at\": [x, y, z]}"};
        // Unknown members are looked for before missing ones, so a misspelt "at" is reported under
        // the name it was given.
        for (auto it = p.begin(); it != p.end(); ++it)
            if (it.key() != "template" && it.key() != "at") return {where + Quoted(it.key()), "is not a member of a prop"};
        // On a const json, operator[] with a missing key is undefined, so contains must come
        // before each access.
        if (!p.contains("template") || !p["template"].is_string() || p["template"].get_ref<const std::string&>().empty())
            return {where + "[\"template\"]", "must be a template id"};
        if (!p.contains("at")) return {where + "[\"at\"]", "must be given as [x, y, z]"};
        const json& at = p["at"];
        if (!at.is_array() || at.size() != 3) return {where + "[\"at\"]", "must be [x, y, z]"};
        // The finite test is needed beside the range test: a comparison with NaN is false, so fabs
        // alone would let NaN pass.
        for (size_t k = 0; k < 3; ++k)
            if (!at[k].is_number() || !std::isfinite(at[k].get<double>()) ||
                std::fabs(at[k].get<double>()) > kMaxCoordinate)
                return {where + "[\"at\"]" + Index(k), "must be a number from -100000 to 100000"};
    }
    return {};
}

// A Problem without content gives "", which is how CheckOddsProps reports a good member. With a
// place the result reads like: must be a template id (at [2]["template"]).
std::string ForMember(const Problem& p) {
    // The one-line shape first (older scripts and their readers know it),
    // then the exact place.
    if (p.where.empty()) return p.what;
    return p.what + " (at " + p.where + ")";
}
}  // namespace

int OddsGroup::Count() const {
    int n = 0;
    for (const OddsFighters& f : fighters) n += f.count;
    return n;
}

std::string CheckOddsGroups(const nlohmann::json& groups) {
    Problem p = GroupsProblem(groups, false);
    if (p.Empty()) return "";
    // The two count limits are told apart by their opening words. Whoever rewords those messages
    // in GroupsProblem must change this test too, or the shape sentence is put before them.
    if (p.what.rfind("must place at most", 0) == 0) return ForMember(p);
    return std::string(kGroupsShape) + ": " + (p.where.empty() ? "" : p.where + " ") + p.what;
}

std::string CheckOddsProps(const nlohmann::json& props) { return ForMember(PropsProblem(props)); }

std::vector<OddsGroup> ReadOddsGroups(const nlohmann::json& groups) {
    std::vector<OddsGroup> out;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        OddsGroup g;
        // Relies on the check before it: stoi throws on a key that does not start with a number.
        g.group = std::stoi(it.key());
        const json& entry = it.value();
        if (entry[0].is_array())
            for (const json& pair : entry) g.fighters.push_back({pair[0].get<std::string>(), pair[1].get<int>()});
        else
            g.fighters.push_back({entry[0].get<std::string>(), entry[1].get<int>()});
        out.push_back(std::move(g));
    }
    // The json object hands out its keys in text order, where "10" comes before "2"; sorting by
    // number gives the order OddsSpec promises for `groups`.
    std::sort(out.begin(), out.end(), [](const OddsGroup& a, const OddsGroup& b) { return a.group < b.group; });
    return out;
}

std::vector<OddsProp> ReadOddsProps(const nlohmann::json& props) {
    std::vector<OddsProp> out;
    for (const json& p : props) {
        const json& at = p["at"];
        out.push_back({p["template"].get<std::string>(),
                       Vector3{at[0].get<float>(), at[1].get<float>(), at[2].get<float>()}});
    }
    return out;
}

// `out` is written only after the last check, so a caller keeps its old spec when this returns
// false.
bool OddsSpec::Parse(const nlohmann::json& v, OddsSpec& out, std::string& error) {
    if (!v.is_object()) {
        error = "must be an object with \"groups\", and \"props\" and \"seconds\" if wanted";
        return false;
    }
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "groups" && it.key() != "props" && it.key() != "seconds") {
            error = "\"" + it.key() + "\" is not a member of a fight (groups, props, seconds)";
            return false;
        }
    if (!v.contains("groups")) {
        error = "groups: must be given";
        return false;
    }
    // The place follows the member's name directly: a count of 0 in the short form of group 1
    // gives groups["1"][1]: must be a whole number from 1 to 200.
    if (Problem p = GroupsProblem(v["groups"], true); !p.Empty()) {
        error = "groups" + p.where + ": " + p.what;
        return false;
    }
    if (v.contains("props"))
        if (Problem p = PropsProblem(v["props"]); !p.Empty()) {
            error = "props" + p.where + ": " + p.what;
            return false;
        }
    double seconds = 60;
    if (v.contains("seconds")) {
        const json& s = v["seconds"];
        if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() <= 0 ||
            s.get<double>() > kOddsMaxSeconds) {
            error = "seconds: must be a number of seconds above 0, at most 3600";
            return false;
        }
        seconds = s.get<double>();
    }
    OddsSpec spec;
    spec.groups = ReadOddsGroups(v["groups"]);
    if (v.contains("props")) spec.props = ReadOddsProps(v["props"]);
    spec.seconds = seconds;
    out = std::move(spec);
    return true;
}

bool OddsSpec::ParseFile(const std::filesystem::path& file, OddsSpec& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off: bad text gives a discarded value, tested next,
    // instead of a throw.
    json v = json::parse(text.str(), nullptr, false);
    if (v.is_discarded()) {
        error = file.string() + ": is not JSON";
        return false;
    }
    std::string why;
    if (!Parse(v, out, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

nlohmann::json OddsSpec::ToJson() const {
    json g = json::object();
    for (const OddsGroup& group : groups) {
        json entry;
        // One kind goes out as the short pair, several as a list of pairs; Parse reads both forms.
        if (group.fighters.size() == 1) {
            entry = json::array({group.fighters[0].npc, group.fighters[0].count});
        } else {
            entry = json::array();
            for (const OddsFighters& f : group.fighters) entry.push_back(json::array({f.npc, f.count}));
        }
        g[std::to_string(group.group)] = entry;
    }
    json p = json::array();
    // The outer braces become an object, not an array, because both entries are pairs led by a
    // string.
    for (const OddsProp& prop : props)
        p.push_back({{"template", prop.templateId}, {"at", json::array({prop.at.x, prop.at.y, prop.at.z})}});
    json out = {{"groups", g}, {"seconds", seconds}};
    if (!props.empty()) out["props"] = p;
    return out;
}

// The index is also the group's position in a run's per-group lists, as Summarise reads them.
int OddsSpec::IndexOf(int group) const {
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].group == group) return static_cast<int>(i);
    return -1;
}
