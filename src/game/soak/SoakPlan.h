#pragma once
// The soak run's choices. Every action the soak starts is planned from the
// run's seed and the frame it starts at, and from nothing else: its kind and
// every number it draws come from a generator of its own seeded by the two
// (not the game's Random, which the game itself draws from), so the same
// seed replays the same input frame for frame and a violation reproduces.
#include <cstdint>
#include <string_view>

// A small generator with a fixed algorithm (splitmix64), so a seed means the
// same sequence on every machine and standard library.
class SoakRandom {
public:
    SoakRandom(uint64_t seed, uint64_t stream);
    uint64_t Next();
    // In [0, 1).
    float Unit();
    // In [min, max).
    float Range(float min, float max) { return min + (max - min) * Unit(); }
    // In [0, n); 0 when n <= 0.
    int Below(int n);
    bool Chance(float p) { return Unit() < p; }

private:
    uint64_t state_;
};

enum class SoakKind {
    Spawn,        // select a catalogue entry, aim, spawn (or click)
    NpcGroup,     // several NPCs of one entry in one group through the spawner
    Fight,        // two groups placed facing each other
    Remove,       // the remover on a random object
    Freeze,       // the freeze tool on a random object (freeze or thaw)
    UnfreezeAll,  // the tools panel's unfreeze-all
    Drag,         // pick up, pull, turn, carry and throw
    Damage,       // a hit on a random object with health
    SpawnMenu,    // open the menu, tabs, slot taps, close
    PauseMenu,    // pause, its panels, resume (rarely restart or leave)
    Move,         // walk with keys or the stick, sometimes sprinting
    Jump,
    Look,         // mouse motion
    AimHold,      // hold the aim, look, maybe fire
    Fire,
    Reload,
    WeaponSlot,   // 1, 2, 3 or a tap on the strip
    PickUp,       // a weapon spawned at the player's feet, then E
    Drop,         // G
    Inject,       // a syringe injected or taken as a gun
    Ads,          // the ad stand-in's fill and watch, and a locked entry
    Save,
    Load,
    Undo,
    Redo,
    CameraMode,   // F: follow or spectate
    GroupKey,     // T: the next colour group
    Wheel,        // the mouse wheel somewhere on screen
    Touch,        // a finger: a tap, a drag or a long press
    Wait,         // the world runs on its own
    Count
};

std::string_view SoakKindName(SoakKind kind);

// The action that starts at `frame` of a run with `seed`: its kind, and the
// generator its numbers come from.
struct SoakStep {
    SoakKind kind;
    SoakRandom draws;
};
SoakStep PlanSoakStep(uint32_t seed, int64_t frame);
