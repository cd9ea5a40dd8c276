/*
 * Act can run every tick: the flag it sets blocks further triggers and sounds until the reload
 * ends.
 */
#include "ReloadAction.h"

#include "ai/ClassStats.h"
#include "ai/EnemyAnimation.h"
#include "ai/StateController.h"
#include "ai/actions/AttackAction.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"

void ReloadAction::Act(EnemyAI::StateController& c) {
    if (c.reloading || c.bullets > 0) return;
    if (EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get())
        if (AnimationController* a = ea->anim.Get()) a->SetTrigger("Reload");
    // Set even when there is no animation controller to receive the trigger.
    c.reloading = true;
    if (c.classStats) Audio::PlayClipAtPoint(c.classStats->reloadSound, AttackAction::MuzzleOf(c).position, 2.0f);
}
