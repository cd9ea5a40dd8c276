/*
 * Turns a seed and a frame number into one action. PlanSoakStep builds a generator from the two,
 * spends its first draw on a weighted pick from the table, and returns the generator by value so
 * the action's own numbers continue the same sequence. Nothing is kept between calls, so a step
 * can be planned again on its own.
 */
#include "game/soak/SoakPlan.h"

#include <array>

// The seed is multiplied before the stream is mixed in, so seed 1 frame 2 and seed 2 frame 1 start
// from different states.
SoakRandom::SoakRandom(uint64_t seed, uint64_t stream) : state_(seed * 0x9E3779B97F4A7C15ull ^ (stream + 0x632BE59BD9B4E019ull)) {
    Next();
}

uint64_t SoakRandom::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps 24 bits, which a float holds exactly. The largest result is therefore just under 1; more
// bits could round up to 1.
float SoakRandom::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

// For n of 0 or less nothing is drawn, so the sequence does not advance.
int SoakRandom::Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

namespace {
struct KindRow {
    SoakKind kind;
    const char* name;
    int weight;  // how often, relative to the others
};
// Rows must follow the enum's order, because SoakKindName indexes by value. The weights add up to
// 109, so spawn is picked about 14 times in 109. Changing a weight or the order changes what an
// old seed replays.
constexpr std::array<KindRow, static_cast<size_t>(SoakKind::Count)> kKinds = {{
    {SoakKind::Spawn, "spawn", 14},
    {SoakKind::NpcGroup, "npcGroup", 4},
    {SoakKind::Fight, "fight", 2},
    {SoakKind::Remove, "remove", 4},
    {SoakKind::Freeze, "freeze", 4},
    {SoakKind::UnfreezeAll, "unfreezeAll", 1},
    {SoakKind::Drag, "drag", 3},
    {SoakKind::Damage, "damage", 6},
    {SoakKind::SpawnMenu, "spawnMenu", 4},
    {SoakKind::PauseMenu, "pauseMenu", 2},
    {SoakKind::Move, "move", 10},
    {SoakKind::Jump, "jump", 4},
    {SoakKind::Look, "look", 6},
    {SoakKind::AimHold, "aimHold", 3},
    {SoakKind::Fire, "fire", 6},
    {SoakKind::Reload, "reload", 2},
    {SoakKind::WeaponSlot, "weaponSlot", 3},
    {SoakKind::PickUp, "pickUp", 3},
    {SoakKind::Drop, "drop", 2},
    {SoakKind::Inject, "inject", 3},
    {SoakKind::Ads, "ads", 2},
    {SoakKind::Save, "save", 1},
    {SoakKind::Load, "load", 1},
    {SoakKind::Undo, "undo", 3},
    {SoakKind::Redo, "redo", 2},
    {SoakKind::CameraMode, "cameraMode", 2},
    {SoakKind::GroupKey, "groupKey", 2},
    {SoakKind::Wheel, "wheel", 2},
    {SoakKind::Touch, "touch", 4},
    {SoakKind::Wait, "wait", 4},
}};

constexpr int TotalWeight() {
    int total = 0;
    for (const KindRow& row : kKinds) total += row.weight;
    return total;
}
}  // namespace

std::string_view SoakKindName(SoakKind kind) {
    size_t i = static_cast<size_t>(kind);
    return i < kKinds.size() ? kKinds[i].name : "?";
}

SoakStep PlanSoakStep(uint32_t seed, int64_t frame) {
    SoakRandom draws(seed, static_cast<uint64_t>(frame));
    int pick = draws.Below(TotalWeight());
    // Each failed row takes its weight off the pick: 15 is past spawn's 14, becomes 1 and falls
    // within npcGroup's 4.
    for (const KindRow& row : kKinds) {
        if (pick < row.weight) return {row.kind, draws};
        pick -= row.weight;
    }
    return {SoakKind::Wait, draws};
}
