#pragma once
// The alert manager on the "GameController" object: player weapons send it
// "RootAlertNearby" with the point a shot came from. It keeps the latest
// such point and, once a second, sweeps outwards from it: a sphere of
// `alertRadius` around the point, then one around every collider found, and
// so on for `extraWaves` more waves. Every NPC whose collider a wave finds is
// told through StateController::AlertCallback, which (for an NPC with a live
// enemy) sets its hearing flag and points its attention at the shot's
// origin, so gunfire draws NPCs in from beyond their own senses and a crowd
// passes the news on.
//
// Cost: one sphere query per collider found per wave, so a wave multiplies
// the queries by the colliders found (1, then n, then n * n, ...). That is
// why `extraWaves` is limited to a few.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace EnemyAI {
class StateController;
}

class AlertManagement : public Component {
public:
    float alertRadius = 0;
    int extraWaves = 0;
    LayerMask alertMask = LayerMask::Only(12);

    // Receiver of "RootAlertNearby": the alert waits for the next ping; a
    // later one before it replaces the origin.
    void RootAlertNearby(Vector3 origin);
    // Runs the pending alert's sweep, if there is one.
    void PingAlert();
    // One wave of the sweep around `origin`; `target` is where the alert
    // came from and is what the NPCs are told. Stops past `extraWaves`.
    // Failures inside are swallowed: an alert never breaks the frame.
    virtual void AlertNearby(Vector3 origin, Vector3 target, int wave);

    // An NPC was hurt with its attacker at `target`: every NPC of a group
    // allied with the hurt one's (GroupRelations), within `alertRadius` of it,
    // is told at once through StateController::AlertCallback. Without allies,
    // or without an alert manager in the scene, nothing happens.
    static void AlertAllies(EnemyAI::StateController& hurt, Vector3 target);

    bool AlertPending() const { return alert; }
    Vector3 PendingOrigin() const { return current; }

    void VisitFields(FieldVisitor& v) override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;

protected:
    void OnStart() override;

private:
    void Sweep(Vector3 origin, Vector3 target, int wave);

    Vector3 current;
    bool alert = false;
};
