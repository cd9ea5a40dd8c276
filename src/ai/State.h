#pragma once
// One state of the NPC brain: actions that run every frame tick while it is
// current, and transitions tested in order after them.
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Fields.h"

namespace EnemyAI {

class Action;
class Decision;
class State;
class StateController;

// A decision and where it leads; either state may be the controller's
// remainState, which means "stay".
struct Transition {
    AssetRef<Decision> decision;
    AssetRef<State> trueState;
    AssetRef<State> falseState;
    void VisitFields(FieldVisitor& v);
};

class State : public Asset {
public:
    std::vector<AssetRef<Action>> actions;
    std::vector<Transition> transitions;
    // Colour of the debug marker of NPCs in this state.
    Color sceneGizmoColor{0.5f, 0.5f, 0.5f, 1.0f};

    void DoActions(StateController& controller);
    // The actions' hooks first to last, then the decisions' hooks from the
    // last transition to the first.
    void OnEnableActions(StateController& controller);
    // The first transition that leads to another state wins; the new state's
    // enable hooks run at once and later transitions are not evaluated.
    void CheckTransitions(StateController& controller);

    void VisitFields(FieldVisitor& v) override;
};

}  // namespace EnemyAI
