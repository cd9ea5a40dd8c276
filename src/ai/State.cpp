/*
 * Runs one state of the NPC brain. StateController::Tick calls DoActions and then CheckTransitions
 * on whichever state is current by then; these methods change no member of the state, only what
 * they reach through the controller.
 */
#include "State.h"

#include "Action.h"
#include "Decision.h"
#include "StateController.h"

namespace EnemyAI {

void Transition::VisitFields(FieldVisitor& v) {
    v("decision", decision);
    v("trueState", trueState);
    v("falseState", falseState);
}

void State::VisitFields(FieldVisitor& v) {
    v("actions", actions);
    v("transitions", transitions);
    v("sceneGizmoColor", sceneGizmoColor);
}

void State::DoActions(StateController& controller) {
    for (auto& a : actions)
        if (a) a->Act(controller);
}

// Runs on entry and again about once a second from StateController::InitGroup, so hooks must bear
// repeated calls.
void State::OnEnableActions(StateController& controller) {
    for (auto& a : actions)
        if (a) a->OnEnableAction(controller);
    for (auto t = transitions.rbegin(); t != transitions.rend(); ++t)
        if (t->decision) t->decision->OnEnableDecision(controller);
}

void State::CheckTransitions(StateController& controller) {
    for (auto& t : transitions) {
        // A transition without a decision is a content slip: it never fires.
        if (!t.decision) continue;
        bool yes = t.decision->Decide(controller);
        controller.TransitionToState(yes ? t.trueState.Get() : t.falseState.Get(), t.decision.Get());
        State* now = controller.currentState.Get();
        // A null target, remainState or this same state leaves `now` equal to `this`, and the next
        // transition is tried.
        if (now != this) {
            if (now) now->OnEnableActions(controller);
            return;
        }
    }
}

}  // namespace EnemyAI
