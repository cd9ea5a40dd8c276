#pragma once
// Who stands in the level, as the "Who would win?" panel stages it: each
// colour group's living NPCs counted by their catalogue kind, and the
// catalogue props placed in the level.
//
// Read from the group registry (ai/GroupManager) and the spawner's
// catalogue. An NPC counts while its health is not dead (a frozen one
// counts); an NPC whose template is not in the catalogue is left out (a
// worker could not make it) and counted in `leftOut`. Props are the live
// spawned copies of catalogue props at the scene's root (weapons, syringes
// and broken props do not take part).
// Groups and kinds beyond what one staged fight may place (kOddsMaxFighters
// a group, kOddsMaxFightersInAll in all, kOddsMaxProps props) are cut, and
// `trimmed` says so.
#include <string>
#include <vector>

#include "odds/OddsJob.h"
#include "platform/math/Color.h"

struct WhoWouldWinSide {
    int group = 0;
    std::string name;   // "RED", or "GROUP 7" past the selector's names
    Color colour;       // the group's colour
    std::vector<OddsFighters> kinds;  // in order of first appearance
    int Count() const;
    // "3 Rifleman, 2 Brawler"
    std::string KindsText() const;
    // "RED: 3 Rifleman, 2 Brawler"
    std::string Text() const { return name + ": " + KindsText(); }
};

struct WhoWouldWinRoster {
    std::vector<WhoWouldWinSide> sides;  // groups with living NPCs, lowest number first
    std::vector<OddsProp> props;         // catalogue props standing in the level
    int leftOut = 0;                     // living NPCs not in the catalogue
    bool trimmed = false;                // more than one fight may place

    // Two or more groups with living NPCs.
    bool CanFight() const { return sides.size() >= 2; }
    // The staged fight of these sides and props, `seconds` long.
    OddsSpec ToSpec(double seconds) const;
    bool operator==(const WhoWouldWinRoster& o) const;
};

// Reads the running engine's level (an empty roster without a group
// registry or a spawner).
WhoWouldWinRoster ReadWhoWouldWinRoster();
// The name the panel gives a group: the group selector's option, upper
// case ("RED"), or "GROUP N" past them.
std::string WhoWouldWinGroupName(int group);
