#pragma once
// How a navigation mesh is baked: the agent it is made for and the size of
// the voxels the level is sampled with. Distances in world units, the slope
// in degrees.
//
// Scene files set these in their settings block:
//   "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8,
//                               "agentClimb": 0.4, "agentSlope": 45,
//                               "cellSize": 0.2, "cellHeight": 0.05,
//                               "walkableLayers": ["Default", "Ground"]}}
// Error tier: content. A member of the wrong kind or out of range logs a
// warning naming it and keeps the default.
#include <nlohmann/json_fwd.hpp>

#include "platform/math/LayerMask.h"

struct NavBuildSettings {
    float agentRadius = 0.4f;   // walls are kept this far from the mesh edge
    float agentHeight = 1.8f;   // clearance needed under overhangs
    float agentClimb = 0.4f;    // highest step walked over
    float agentSlope = 45.0f;   // steepest walkable slope
    float cellSize = 0.2f;      // horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.05f;   // vertical voxel size; the mesh floats up to this above floors
    // Static colliders and marked surfaces on other layers are left out.
    LayerMask walkableLayers = LayerMask::Everything();

    // Reads the "navigation" block of a scene's settings; absent members keep
    // their defaults.
    static NavBuildSettings FromJson(const nlohmann::json& navigation);
};
