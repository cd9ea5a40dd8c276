#pragma once
// One turn of the mouse wheel does one thing, chosen by what the player has
// in hand and what is on screen:
//   nothing        while game time stands still (the pause menu, a coffee
//                  break), while the spawn menu (with the panels in it) or
//                  an ad is open (a list under the pointer scrolls instead)
//                  and once the player has died;
//   drag distance  while the drag tool holds an object;
//   weapon slots   with a weapon in hand (the next filled slot);
//   spawn item     with empty hands and the spawner as the tool (the < >
//                  stepper);
//   walking speed  otherwise (empty hands with the remover, the freeze tool
//                  or the drag tool holding nothing).
//
// The player's library knows only the last three; the choice is made by a
// resolver that the sandbox's upper layers install (they know the spawner,
// its menu and the drag tool). Without one, a weapon in hand takes the
// wheel and the walking speed has it otherwise, while game time runs.
//
// Each reader asks Is() for its own use before it acts on the wheel.
class SceneObject;

enum class WheelUse { Nothing, WalkSpeed, WeaponSlots, SpawnItem, DragDistance };

class WheelRoute {
public:
    // What a wheel turn does now, for the player on `player` (the object with
    // its weapon behaviour; null asks about whichever player the resolver knows).
    static WheelUse Current(const SceneObject* player = nullptr);
    static bool Is(WheelUse use, const SceneObject* player = nullptr) { return Current(player) == use; }

    // The upper layers' choice; null restores the player library's own.
    using Resolver = WheelUse (*)(const SceneObject* player);
    static void SetResolver(Resolver r);

    // The player library's own choice (game time, death, weapon in hand).
    static WheelUse PlayerChoice(const SceneObject* player);

    // Game time stands still: no game key acts (the pause menu's keys do).
    static bool GameStopped();
};
