/*
 * Turns the live level into a plain snapshot that can be compared, shown as text and made into a
 * fight spec. ReadWhoWouldWinRoster walks the group registry first and the scene's root objects
 * second, matching both against name lookups built from the spawner's catalogue. The snapshot
 * holds names, counts, ids and positions, with no pointers to the objects it was read from. The
 * comparison goes index by index and so relies on the order the reader gives the sides.
 */
#include "WhoWouldWinRoster.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "health/HealthManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Dropdown.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"

namespace {
// Copies keep their template root's name: that name leads back to the
// catalogue entry (and so to the name a worker knows the kind by).
std::map<std::string, const ObjectData*> ByCopyName(const std::vector<AssetRef<ObjectData>>& entries) {
    std::map<std::string, const ObjectData*> out;
    for (const auto& e : entries)
        if (e && e->Prefab) out.emplace(e->Prefab->Root().name, e.Get());
    return out;
}

bool Standing(const SceneObject& o) { return o.ActiveInHierarchy() && !o.IsDestroying(); }
}  // namespace

int WhoWouldWinSide::Count() const {
    int n = 0;
    for (const OddsFighters& k : kinds) n += k.count;
    return n;
}

std::string WhoWouldWinSide::KindsText() const {
    std::string out;
    for (const OddsFighters& k : kinds) {
        if (!out.empty()) out += ", ";
        out += std::to_string(k.count) + " " + k.npc;
    }
    return out;
}

// Order counts: the same sides or kinds in another order compare unequal. Colour is left out,
// since the reader derives it from the group number, which is compared.
bool WhoWouldWinRoster::operator==(const WhoWouldWinRoster& o) const {
    if (sides.size() != o.sides.size() || props.size() != o.props.size() || leftOut != o.leftOut ||
        trimmed != o.trimmed)
        return false;
    for (size_t i = 0; i < sides.size(); ++i) {
        const WhoWouldWinSide &a = sides[i], &b = o.sides[i];
        if (a.group != b.group || a.name != b.name || a.kinds.size() != b.kinds.size()) return false;
        for (size_t k = 0; k < a.kinds.size(); ++k)
            if (a.kinds[k].npc != b.kinds[k].npc || a.kinds[k].count != b.kinds[k].count) return false;
    }
    // Each prop may drift by up to 0.05 units: one that settles by 0.03 leaves the rosters equal,
    // while a shift of 0.1 does not.
    for (size_t i = 0; i < props.size(); ++i)
        if (props[i].templateId != o.props[i].templateId || Vector3::Distance(props[i].at, o.props[i].at) > 0.05f)
            return false;
    return true;
}

OddsSpec WhoWouldWinRoster::ToSpec(double seconds) const {
    OddsSpec spec;
    for (const WhoWouldWinSide& s : sides) {
        OddsGroup g;
        g.group = s.group;
        g.fighters = s.kinds;
        spec.groups.push_back(std::move(g));
    }
    spec.props = props;
    spec.seconds = seconds;
    return spec;
}

std::string WhoWouldWinGroupName(int group) {
    // The group number is the index into the selector's options: with four options, group 2 takes
    // the third one's text, while group 7, or an option with empty text, falls through to the
    // numbered name.
    if (ObjectSpawner* s = ObjectSpawner::Instance)
        if (Dropdown* d = s->groupSelector.Get(); d && group >= 0 && group < static_cast<int>(d->options.size()) &&
                                                  !d->options[group].text.empty()) {
            std::string name = d->options[group].text;
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return name;
        }
    return "GROUP " + std::to_string(group);
}

WhoWouldWinRoster ReadWhoWouldWinRoster() {
    WhoWouldWinRoster roster;
    ObjectSpawner* spawner = ObjectSpawner::Instance;
    GroupManager* groups = GroupManager::Instance;
    Engine* engine = Engine::TryGet();
    if (!spawner || !groups || !engine) return roster;
    const auto npcKinds = ByCopyName(spawner->npcObjects);
    const auto propKinds = ByCopyName(spawner->propsObjects);

    std::vector<int> ids = groups->GetGroupIDs();
    std::sort(ids.begin(), ids.end());
    int inAll = 0;
    for (int id : ids) {
        if (id < 0 || id > kOddsMaxGroup) continue;
        WhoWouldWinSide side;
        side.group = id;
        side.name = WhoWouldWinGroupName(id);
        side.colour = OddsGroupColour(id);
        std::vector<Ref<SceneObject>> members = groups->GetGroup(id);  // a copy: reading must not touch the live list
        for (const Ref<SceneObject>& m : members) {
            SceneObject* o = m.Get();
            if (!o || !Standing(*o)) continue;
            auto* health = o->GetComponent<EnemyAI::EnemyHealth>();
            // Dead members are dropped before the catalogue lookup, so leftOut counts living ones
            // only.
            if (!health || health->dead) continue;
            auto kind = npcKinds.find(o->name);
            if (kind == npcKinds.end()) {
                ++roster.leftOut;
                continue;
            }
            // With a group limit of 10, say, the eleventh known fighter sets trimmed and is not
            // counted. The loop goes on instead of stopping, so later members missing from the
            // catalogue still raise leftOut.
            if (side.Count() >= kOddsMaxFighters || inAll >= kOddsMaxFightersInAll) {
                roster.trimmed = true;
                continue;
            }
            const std::string& npc = kind->second->Name;
            auto same = std::find_if(side.kinds.begin(), side.kinds.end(),
                                     [&](const OddsFighters& f) { return f.npc == npc; });
            if (same == side.kinds.end()) side.kinds.push_back({npc, 1});
            else ++same->count;
            ++inAll;
        }
        // A group with nobody counted gets no side, which lets CanFight go by the number of sides
        // alone.
        if (!side.kinds.empty()) roster.sides.push_back(std::move(side));
    }

    // Props stand at the scene's root, live (not the spawner's see-through copy).
    Scene& scene = engine->ActiveScene();
    for (int i = 0; i < scene.RootCount(); ++i) {
        SceneObject* o = scene.Root(i);
        if (!o || !Standing(*o) || o == spawner->previewObject.Get()) continue;
        if (!o->GetComponent<ObjectForSpawn>() || o->Layer() != ObjectForSpawn::kLiveLayer) continue;
        // Fighters are counted through their group above, so they must not come in again as props.
        if (o->GetComponent<EnemyAI::EnemyHealth>()) continue;
        if (auto* h = o->GetComponent<HealthManager>(); h && h->dead) continue;
        auto kind = propKinds.find(o->name);
        if (kind == propKinds.end()) continue;  // weapons, syringes and the like do not fight
        if (static_cast<int>(roster.props.size()) >= kOddsMaxProps) {
            roster.trimmed = true;
            continue;
        }
        roster.props.push_back({kind->second->Prefab->Id(), o->GetTransform().Position()});
    }
    return roster;
}
