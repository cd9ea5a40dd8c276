/*
 * Moves a panel's opacity along a straight line to a target, as a routine that wakes on physics
 * steps. StartAlphaAnim stops the fade in progress before starting another, so two routines never
 * write the same opacity in turn.
 */
#include "FadeUI.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/math/Vector2.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/GroupOpacity.h"

void FadeUI::OnStart() { canvasGroup.Reset(GetComponent<GroupOpacity>()); }

GroupOpacity* FadeUI::Group() {
    if (!canvasGroup) canvasGroup.Reset(GetComponent<GroupOpacity>());
    return canvasGroup.Get();
}

float FadeUI::Alpha() const {
    GroupOpacity* g = canvasGroup.Get();
    // A const method cannot store what it finds, so it searches again until Group has filled the
    // reference.
    if (!g) g = GetComponent<GroupOpacity>();
    return g ? g->alpha : 1.0f;
}

void FadeUI::StartAlphaAnim(float alpha, float time) {
    if (fadeRoutine) StopRoutine(fadeRoutine);
    fadeRoutine = {};
    if (!Group()) {
        Log::WarningOnce("fadeui:" + std::to_string(Owner().InstanceId()),
                         "FadeUI on \"" + Owner().name + "\": the object has no GroupOpacity to fade; add one");
        return;
    }
    fadeRoutine = StartRoutine(LerpAlphaTo(alpha, time));
}

Routine FadeUI::LerpAlphaTo(float alpha, float time) {
    // The timer is counted in whole steps: adding 0.02 fifty times in float
    // falls short of 1 and would cost a fade one step more than its time.
    int steps = 0;
    float timer = 0;
    GroupOpacity* g = Group();
    const float start = g ? g->alpha : alpha;
    for (;;) {
        // Fetched again after every wait, because the component may have gone while the routine
        // slept; the fade then just ends.
        g = Group();
        if (!g) break;
        // The target is written exactly here, without rounding left over from the interpolation.
        if (!(timer < time)) {
            g->alpha = alpha;
            break;
        }
        // From 1 to 0 over one second with steps of 0.02, step 25 gives a timer of 0.5 and an
        // opacity of 0.5.
        g->alpha = start + std::clamp(timer / time, 0.0f, 1.0f) * (alpha - start);
        co_await NextPhysicsStep();
        timer = static_cast<float>(++steps) * Time::FixedDeltaTime();
    }
    fadeRoutine = {};
}

bool FadeUI::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "StartAlphaAnim") return Component::ReceiveMessage(name, arg);
    if (const Vector2* fade = arg.As<Vector2>()) {
        StartAlphaAnim(fade->x, fade->y);
        return true;
    }
    const float* alpha = arg.As<float>();
    StartAlphaAnim(alpha ? *alpha : 1.0f, 1.0f);
    return true;
}
