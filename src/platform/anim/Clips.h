#pragma once
// Procedural clips: poses computed in code from a phase (normalised time,
// 0..1 over one cycle), with the root motion the clip carries. Walking clips
// move the character forward by one stride per cycle, so their root velocity
// is the stride over the cycle length; turning clips carry a turn rate.
//
// Names: idle, walk, run, sprint, walk_back, strafe_left, strafe_right,
// turn_left, turn_right, crouch_idle, crouch_walk, aim_short, aim_long,
// guard_short, guard_long, jump, fall, recoil, punch, reload, hit, injection.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Pose.h"

struct ProceduralClip {
    std::string name;
    float length = 1.0f;         // seconds per cycle at playback speed 1
    bool loop = true;
    Vector3 rootVelocity;        // character-local units per second at speed 1
    float turnRate = 0.0f;       // degrees per second about up, at speed 1
    void (*sample)(float phase, Pose& out) = nullptr;
};

// The clip of that name, or null.
const ProceduralClip* FindClip(std::string_view name);
const std::vector<ProceduralClip>& AllClips();
