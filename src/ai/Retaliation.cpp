#include "Retaliation.h"

#include <algorithm>
#include <vector>

#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/StateController.h"
#include "ai/decisions/AlertManagement.h"
#include "health/PlayerHealth.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace EnemyAI {

namespace {
PlayerHealth* HealthOfPlayer(SceneObject& player) { return player.GetComponent<PlayerHealth>(); }

bool LivePlayer(SceneObject& player) {
    const PlayerHealth* h = HealthOfPlayer(player);
    return h && !h->dead;
}

// The comrades of a hurt NPC: its own group's and its allies' members within
// the alert manager's radius of it. Without an alert manager, a group or the
// registry nobody is told.
void Rally(StateController& hurt, SceneObject& player) {
    GroupManager* groups = GroupManager::Instance;
    const GroupIdentity* own = hurt.GetComponent<GroupIdentity>();
    if (!groups || !own) return;
    SceneObject* gc = Engine::Get().FindWithTag("GameController");
    const AlertManagement* manager = gc ? gc->GetComponent<AlertManagement>() : nullptr;
    if (!manager) return;
    const Vector3 at = hurt.GetTransform().Position();
    const float reach = manager->alertRadius;
    for (int id : groups->GetGroupIDs()) {
        if (id != own->ID && GroupRelations::Get(own->ID, id) != Relation::Allied) continue;
        // A copy of the handles: joining changes no membership, but the list is the live one.
        const std::vector<Ref<SceneObject>> members = groups->GetGroup(id);
        for (const Ref<SceneObject>& m : members) {
            SceneObject* o = m.Get();
            if (!o || o == &hurt.Owner()) continue;
            auto* npc = o->GetComponent<StateController>();
            if (!npc || !npc->Enabled() || npc->retaliationTarget.Get() == &player) continue;
            if (Vector3::Distance(o->GetTransform().Position(), at) > reach) continue;
            TakeRetaliationTarget(*npc, player, true);
        }
    }
}
}  // namespace

SceneObject* PlayerOf(SceneObject* attacker) {
    if (!attacker) return nullptr;
    SceneObject& root = attacker->GetTransform().Root()->Owner();
    return HealthOfPlayer(root) ? &root : nullptr;
}

float RetaliationReach(const StateController& controller) {
    return std::max(controller.viewRadius, controller.perceptionRadius) * kRetaliationReachFactor;
}

void TakeRetaliationTarget(StateController& npc, SceneObject& player, bool alert) {
    npc.retaliationTarget = &player;
    npc.aimTarget = &player;
    // The alert points the NPC's attention at the player and, through its
    // hearing, sends a patrolling NPC to search there.
    if (alert) npc.AlertCallback(player.GetTransform().Position());
}

bool RetaliateAgainst(StateController& victim, SceneObject* attacker) {
    SceneObject* player = PlayerOf(attacker);
    // Ice does not fight back; a dead player is no one to fight.
    if (!player || !victim.Enabled() || !LivePlayer(*player)) return false;
    TakeRetaliationTarget(victim, *player, false);
    Rally(victim, *player);
    return true;
}

bool FightsThePlayer(const StateController& c) {
    SceneObject* player = c.retaliationTarget.Get();
    return player && c.aimTarget.Get() == player;
}

LayerMask FightingBackMask(const StateController& c) {
    return FightsThePlayer(c) ? LayerMask::Only(c.retaliationTarget.Get()->Layer()) : LayerMask::Nothing();
}

bool KeepRetaliation(StateController& c) {
    SceneObject* player = c.retaliationTarget.Get();
    if (!player) {
        c.retaliationTarget = nullptr;
        return false;
    }
    const float distance = Vector3::Distance(player->GetTransform().Position(), c.GetTransform().Position());
    if (LivePlayer(*player) && distance <= RetaliationReach(c)) {
        c.aimTarget = player;
        return true;
    }
    if (c.aimTarget.Get() == player) c.aimTarget = nullptr;
    c.retaliationTarget = nullptr;
    return false;
}

}  // namespace EnemyAI
