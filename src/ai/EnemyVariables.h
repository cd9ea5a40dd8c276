/*
 * Holds one NPC's working memory, which StateController keeps as its `variables` member. Alerts
 * start false and counts and timers at zero, and VisitFields hands each value to the visitor under
 * its own name.
 */
#pragma once
// The per-NPC values the shared decisions and actions read and write.
#include "platform/scene/Fields.h"

namespace EnemyAI {

struct EnemyVariables {
    bool feelAlert = false;
    // Raised by StateController::AlertCallback, which leaves it alone when the NPC's aimTarget is
    // missing or dead.
    bool hearAlert = false;
    bool advanceCoverDecision = false;
    int waitRounds = 0;
    float waitInCoverTimer = 0;
    float coverTime = 0;
    float patrolTimer = 0;
    float shotTimer = 0;
    float currentShots = 0;
    // Zero lasts only until StateController::OnCreate sets it from maximumBurst.
    float shotsInRound = 0;
    float blindEngageTimer = 0;

    void VisitFields(FieldVisitor& v) {
        v("feelAlert", feelAlert);
        v("hearAlert", hearAlert);
        v("advanceCoverDecision", advanceCoverDecision);
        v("waitRounds", waitRounds);
        v("waitInCoverTimer", waitInCoverTimer);
        v("coverTime", coverTime);
        v("patrolTimer", patrolTimer);
        v("shotTimer", shotTimer);
        v("currentShots", currentShots);
        v("shotsInRound", shotsInRound);
        v("blindEngageTimer", blindEngageTimer);
    }
};

}  // namespace EnemyAI
