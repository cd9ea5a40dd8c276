/*
 * Answers how two groups stand towards each other, from one process-wide table of pairs and
 * personal grudges. Set writes the pairs and Get reads them, with a missing pair meaning hostile.
 * NoteAttack adds a grudge when a neutral group's member hurts an NPC, and MayTarget combines both
 * sources into the answer for one NPC.
 */
#include "GroupRelations.h"

#include <algorithm>

#include "ai/GroupIdentity.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"

namespace {
struct Grudge {
    Ref<SceneObject> npc;
    int group = 0;
};

struct Table {
    std::map<std::pair<int, int>, Relation> pairs;  // first < second, never hostile
    std::vector<Grudge> grudges;
    std::vector<std::string> names{"Red", "Green", "Blue"};
};

Table& T() {
    static Table t;
    // Registered once, on the first call. The hook assigns a fresh Table, so a process reset also
    // brings back the default group names, which Clear leaves alone.
    static const bool reset = ProcessState::AddReset("ai.groupRelations", [] { T() = Table(); });
    (void)reset;
    return t;
}

// Both directions share one entry: Key(3, 1) and Key(1, 3) each give {1, 3}.
std::pair<int, int> Key(int a, int b) { return a < b ? std::pair{a, b} : std::pair{b, a}; }

const GroupIdentity* IdentityOf(const SceneObject* o) { return o ? o->GetComponent<GroupIdentity>() : nullptr; }
}  // namespace

std::optional<Relation> GroupRelations::Parse(std::string_view text) {
    if (text == "hostile") return Relation::Hostile;
    if (text == "neutral") return Relation::Neutral;
    if (text == "ally" || text == "allied") return Relation::Allied;
    return std::nullopt;
}

const char* GroupRelations::Name(Relation r) {
    switch (r) {
        case Relation::Neutral: return "neutral";
        case Relation::Allied: return "ally";
        // Leaves the switch so that a value outside the enum also reads as "hostile".
        case Relation::Hostile: break;
    }
    return "hostile";
}

Relation GroupRelations::Get(int a, int b) {
    if (a == b) return Relation::Allied;
    Table& t = T();
    if (t.pairs.empty()) return Relation::Hostile;
    auto it = t.pairs.find(Key(a, b));
    return it == t.pairs.end() ? Relation::Hostile : it->second;
}

bool GroupRelations::Set(int a, int b, Relation r) {
    if (a == b || a < 0 || b < 0) return false;
    Table& t = T();
    // Hostile is stored as absence. Keeping such an entry would break the tests that take an empty
    // map to mean all hostile, in Get, AllHostile and NoteAttack.
    if (r == Relation::Hostile)
        t.pairs.erase(Key(a, b));
    else
        t.pairs[Key(a, b)] = r;
    return true;
}

void GroupRelations::Clear() {
    Table& t = T();
    t.pairs.clear();
    t.grudges.clear();
}

std::vector<std::pair<std::pair<int, int>, Relation>> GroupRelations::NonHostile() {
    return {T().pairs.begin(), T().pairs.end()};
}

bool GroupRelations::AllHostile() { return T().pairs.empty(); }

bool GroupRelations::HoldsGrudge(const SceneObject& npc, int group) {
    for (const Grudge& g : T().grudges)
        if (g.npc.Get() == &npc && g.group == group) return true;
    return false;
}

bool GroupRelations::MayTarget(const SceneObject& npc, int own, int other) {
    switch (Get(own, other)) {
        case Relation::Hostile: return true;
        // The pair itself stays neutral, so other NPCs of the same group still leave `other`
        // alone.
        case Relation::Neutral: return HoldsGrudge(npc, other);
        case Relation::Allied: return false;
    }
    return true;
}

bool GroupRelations::NoteAttack(SceneObject& victim, SceneObject* attacker) {
    Table& t = T();
    if (t.pairs.empty()) return false;  // all hostile: there is nothing to turn
    const GroupIdentity* mine = IdentityOf(&victim);
    const GroupIdentity* theirs = IdentityOf(attacker);
    if (!mine || !theirs || mine->ID == theirs->ID) return false;
    // Allies and hostile groups have nothing to turn, and a grudge already held is not added
    // twice, so an NPC has at most one entry per group.
    if (Get(mine->ID, theirs->ID) != Relation::Neutral || HoldsGrudge(victim, theirs->ID)) return false;
    // Grudges of NPCs that are gone are dropped as new ones come.
    std::erase_if(t.grudges, [](const Grudge& g) { return !g.npc; });
    t.grudges.push_back({Ref<SceneObject>(&victim), theirs->ID});
    return true;
}

void GroupRelations::SetGroupNames(std::vector<std::string> names) { T().names = std::move(names); }

const std::vector<std::string>& GroupRelations::GroupNames() { return T().names; }
