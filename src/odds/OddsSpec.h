#pragma once
// The staged fight of the odds: which NPCs stand in each group, the props set
// out before them, and how long they may fight. It is the same shape as the
// scenario `fight` command's members, read from a file or from that command.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Vector3.h"

// ---- the fight ---------------------------------------------------------------

// NPCs one fight may place, per group and in all.
constexpr int kOddsMaxFighters = 200;
constexpr int kOddsMaxFightersInAll = 400;
constexpr int kOddsMaxGroup = 1000;
constexpr int kOddsMaxProps = 200;
constexpr double kOddsMaxSeconds = 3600;

struct OddsFighters {
    std::string npc;  // catalogue NPC name ("Rifleman")
    int count = 0;    // 1 to kOddsMaxFighters
};

struct OddsGroup {
    int group = 0;                       // group number, 0 to kOddsMaxGroup
    std::vector<OddsFighters> fighters;  // one or more kinds
    int Count() const;
};

struct OddsProp {
    std::string templateId;  // a template asset id ("templates/props/crate")
    Vector3 at;
};

// The file shape, the same as the scenario `fight` command's members:
//   {"groups":{"0":["Rifleman",5],"1":[["Brawler",3],["Pistol",2]]},
//    "props":[{"template":"templates/props/crate","at":[0,0,0]}],
//    "seconds":60}
struct OddsSpec {
    std::vector<OddsGroup> groups;  // by group number, lowest first
    std::vector<OddsProp> props;
    double seconds = 60;            // game seconds until the fight is called undecided

    // False with `error` naming the member (groups["1"][0][1]: ...) on a bad shape.
    // NPC and template names are checked by the worker against the content.
    static bool Parse(const nlohmann::json& json, OddsSpec& out, std::string& error);
    // Reads and parses a file; `error` starts with the file's name.
    static bool ParseFile(const std::filesystem::path& file, OddsSpec& out, std::string& error);
    nlohmann::json ToJson() const;
    // The group's index in `groups`, or -1.
    int IndexOf(int group) const;
};

// The checks behind OddsSpec::Parse, for the `fight` command's "groups" and
// "props" members alone: "" when good, else what is wrong and where
// ("must map ...: at [\"1\"][0][1] ...").
std::string CheckOddsGroups(const nlohmann::json& groups);
std::string CheckOddsProps(const nlohmann::json& props);
// The groups and props of checked members (no check of their own).
std::vector<OddsGroup> ReadOddsGroups(const nlohmann::json& groups);
std::vector<OddsProp> ReadOddsProps(const nlohmann::json& props);

