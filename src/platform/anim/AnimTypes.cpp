/*
 * Ties three component classes and one asset class to the text names the type registry knows them
 * by; each string repeats its class name.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimatorSetup.h"
#include "platform/anim/CharacterBody.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/scene/Types.h"

void RegisterAnimTypes() {
    Types::RegisterComponent<AnimationController>("AnimationController");
    Types::RegisterComponent<HumanoidRig>("HumanoidRig");
    Types::RegisterComponent<CharacterBody>("CharacterBody");
    Types::RegisterAsset<AnimatorSetup>("AnimatorSetup");
}
