#pragma once
// Fades a panel's group opacity to a target over a time. The fade advances
// once per physics step by the step length, so it runs in game time: with
// the time scale at 0 it stands still. One fade at a time: a new one stops
// the running one and starts from the opacity the panel has now.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class GroupOpacity;

class FadeUI : public Component {
public:
    // The panel's own group opacity, found in the start hook (or at the first
    // fade, when one is asked for before the start hook ran).
    Ref<GroupOpacity> canvasGroup;
    // The fade in progress; empty when none has been started.
    RoutineHandle fadeRoutine;

    // Sets the first opacity of the fade at once; a time of 0 or less sets
    // `alpha` at once. A panel without a group opacity is left alone (a
    // warning names the object once).
    void StartAlphaAnim(float alpha, float time);
    // The opacity now (1 without a group opacity).
    float Alpha() const;

    // "StartAlphaAnim" with a float: a fade to it over one second (scene data
    // can bind only one argument); with a Vector2 (alpha, seconds): that fade
    // (code in lower libraries reaches the overlay this way).
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;

protected:
    void OnStart() override;

private:
    GroupOpacity* Group();
    Routine LerpAlphaTo(float alpha, float time);
};
