#pragma once
// Installs the wheel's context for the whole sandbox (see player/WheelUse.h):
// nothing while game time stands still, the spawn menu or an ad is open or
// the player is down; the held body's distance while the drag tool holds one; the weapon
// slots with a weapon in hand; the spawner's stepper with empty hands and the
// spawner as the tool; the walking speed otherwise. This library sits above
// the spawner, the HUD's hand and the drag tool, so it can see all of them.
class SceneObject;
enum class WheelUse;

WheelUse SandboxWheelUse(const SceneObject* player);
void InstallSandboxWheelContext();
