#pragma once
// The end-state hash: one 64-bit number over everything a run leaves in its
// scenes, so two runs can be compared bit for bit (a recording against its
// replay, one seed against itself).
//
// It covers every live object of the active scene, then of the persistent
// root, in scene order (roots as the scene holds them, each hierarchy depth
// first, parents first, children in order) and never by address: per object
// its name, tag, layer, active flags and local transform (position, rotation
// and scale as exact float bits), and per component its registered type
// name, its enabled flag and every field its VisitFields lists (so a body's
// velocities, a health value, an AI state or a magazine are covered without
// naming them here). A reference field hashes as the place of its target in
// that same order, an asset field as the asset's id. Instance ids, pointers
// and hash-table orders never enter it.
//
// Reading the fields goes through the components' own visitors without
// changing any value, so taking the hash does not change the game.
#include <cstdint>
#include <string>
#include <vector>

class Engine;
class SceneObject;

struct StateHashResult {
    uint64_t hash = 0;
    int objects = 0;  // scene objects covered
};

class StateHash {
public:
    // The hash of the running engine's scenes (active scene, then the persistent root).
    static StateHashResult Of(Engine& engine);
    // One line per covered object, in hash order: its path and the hash of
    // its own part ("Level/Crate 1a2b..."), for finding where two runs part.
    static std::vector<std::string> ObjectLines(Engine& engine);
    // Sixteen lower-case hex digits, zero-padded.
    static std::string Hex(uint64_t hash);
};
