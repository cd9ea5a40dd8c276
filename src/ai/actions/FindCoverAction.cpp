#include "FindCoverAction.h"

#include "ai/CoverLookup.h"
#include "ai/actions/MoveCommands.h"

using namespace MoveCommands;

void FindCoverAction::OnEnableAction(EnemyAI::StateController& controller) {
    controller.focusSight = false;
    AbortPendingAim(controller);
    SetCrouch(controller, false);

    std::pair<int, Vector3> found{-1, Vector3::positiveInfinity()};
    if (EnemyAI::CoverLookup* lookup = controller.coverLookup.Get()) found = lookup->GetBestCoverSpot(controller);
    const auto [identity, best] = found;
    if (best == Vector3::positiveInfinity()) {
        Stop(controller);
        return;
    }
    // A held infinite spot is infinitely far, so any finite spot beats it.
    const Vector3 held = controller.CoverSpot();
    const float bestDistance = (best - controller.personalTarget).SqrMagnitude();
    const float heldDistance = (held - controller.personalTarget).SqrMagnitude();
    if (bestDistance < heldDistance && !controller.IsNearOtherSpot(best, controller.nearRadius)) {
        controller.coverHash = identity;
        controller.SetCoverSpot(best);
    }
    // Still infinite when the offer was refused and nothing was held: the
    // agent refuses that destination and the NPC stays where it is.
    SetDestination(controller, controller.CoverSpot());
    SetSpeed(controller, Stats(controller).evadeSpeed);
    controller.variables.currentShots = controller.variables.shotsInRound;
}
