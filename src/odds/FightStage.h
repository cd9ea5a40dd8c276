#pragma once
// Stages a fight in the running level and runs it to its end: the props are
// set out, then each group's NPCs stand in rows on its own side of the level,
// 30 m from the middle and facing it, and the game runs until one group or
// none is left standing or the time is up. The scenario `fight` command and
// the odds workers both fight through here.
#include <functional>
#include <string>
#include <vector>

#include "odds/OddsSpec.h"
#include "platform/math/Quaternion.h"

class Engine;
class SceneObject;
class Template;

struct FightOutcome {
    std::vector<int> groups;     // group numbers, in fight order
    std::vector<int> placed;     // NPCs that found a spot, per group
    std::vector<int> survivors;  // standing at the end
    std::vector<int> deaths;
    int propsPlaced = 0;
    double seconds = 0;          // game seconds fought
    double lastDeath = -1;       // seconds after the start, -1 for none
    int winner = -1;             // the one group standing, -1 for none
    bool undecided = false;      // time up with more than one group standing
    // Survivors per group at the start and after every `sampleSeconds`.
    std::vector<std::vector<int>> curve;
};

// Puts a copy of a template into the level; null when it finds no room.
using PlaceCopy = std::function<SceneObject*(Template&, Vector3, Quaternion)>;

// False with an error (an NPC name the catalogue does not hold, a template
// that cannot be loaded or placed, a scene without spawner or groups) before
// any frame runs; what was placed by then stays.
bool StageFight(Engine& engine, const OddsSpec& fight, const PlaceCopy& place, float frameTime,
                double sampleSeconds, FightOutcome& out, std::string& error);
