#pragma once
// Registers the animation components (AnimationController, HumanoidRig,
// CharacterBody) and the AnimatorSetup asset type by class name.
void RegisterAnimTypes();
