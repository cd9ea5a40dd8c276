/*
 * Turns a phase between 0 and 1 into bone angles in degrees, written straight into the Pose it is
 * given. The clip functions keep no state, so phases may be sampled in any order. Upright gaits
 * and turns share Stride, crouching shares CrouchBase, and several one-shot actions shape their
 * motion with Bump. A bone that a function does not set is left as it was in the pose, which is
 * how upper-body clips leave the legs to other clips. MakeClips ties each function to its timing
 * and root motion, and FindClip hands out entries of that one table.
 */
#include "platform/anim/Clips.h"

#include <algorithm>
#include <cmath>

namespace {
using B = HumanBone;
constexpr float kTau = 6.2831853f;

// Leg angles per the rig's axes: a negative x rotation swings a hanging limb
// forward, a positive one backward; a positive z swings it towards +x.
struct Gait {
    // All are degrees except bob, which is a distance for the hips offset. The gaits below fill
    // these by position, so a change of order here must be made there too.
    float hipSwing, kneeLift, kneeBase, armSwing, elbow, lean, bob, twist;
};

// One phase cycle is two steps, the legs half a cycle apart. With Walk at p = 0.25 the left thigh
// is 24 degrees forward and the right one 24 back.
void Stride(float p, const Gait& g, Pose& o, float sideways = 0.0f) {
    float s = std::sin(kTau * p), c = std::cos(kTau * p);
    float lHip = -g.hipSwing * s, rHip = g.hipSwing * s;
    // The cosine is positive while the left thigh is moving forward, so the knee bends only on the
    // leg being carried. With Walk at p = 0 the left knee is at 45 degrees and the right at its
    // base of 5.
    float lKnee = g.kneeBase + g.kneeLift * std::max(0.0f, c);
    float rKnee = g.kneeBase + g.kneeLift * std::max(0.0f, -c);
    if (sideways == 0.0f) {
        o.Set(B::LeftUpperLeg, lHip);
        o.Set(B::RightUpperLeg, rHip);
    } else {
        // Side steps: the legs open and close across the body.
        float open = 12.0f * s * sideways;
        o.Set(B::LeftUpperLeg, -4.0f, 0, -open);
        o.Set(B::RightUpperLeg, -4.0f, 0, -open);
        // The foot angles below are worked out from these, so they must match the thigh angle just
        // set.
        lHip = rHip = -4.0f;
    }
    o.Set(B::LeftLowerLeg, lKnee);
    o.Set(B::RightLowerLeg, rKnee);
    // Feet stay roughly level with the ground.
    o.Set(B::LeftFoot, -0.7f * (lHip + lKnee));
    o.Set(B::RightFoot, -0.7f * (rHip + rKnee));
    // Each arm swings against the leg on its own side; the z of 5 degrees holds it away from the
    // body.
    o.Set(B::LeftUpperArm, g.armSwing * s, 0, -5);
    o.Set(B::RightUpperArm, -g.armSwing * s, 0, 5);
    o.Set(B::LeftLowerArm, -g.elbow);
    o.Set(B::RightLowerArm, -g.elbow);
    // Spine and chest each take half the lean, and the head gives back 0.6 of it. The twists
    // cancel up the chain: with twist 4 at s = 1 they are 4, -6 and 2, so the head keeps facing
    // ahead.
    o.Set(B::Spine, g.lean * 0.5f, g.twist * s);
    o.Set(B::Chest, g.lean * 0.5f, -g.twist * 1.5f * s);
    o.Set(B::Head, -g.lean * 0.6f, g.twist * 0.5f * s);
    // The doubled frequency gives one dip per step. Subtracting bob keeps the offset between 0 and
    // -2 * bob, so the hips never rise above rest; they are lowest when the legs are furthest
    // apart.
    o.Hips({0, g.bob * std::cos(2 * kTau * p) - g.bob, 0});
}

void Idle(float p, Pose& o) {
    float b = std::sin(kTau * p);
    // Spine, chest and neck add up to zero (1 - 1.5 + 0.5), so breathing moves the torso while the
    // head stays level.
    o.Set(B::Spine, 1.0f * b);
    o.Set(B::Chest, -1.5f * b);
    o.Set(B::Neck, 0.5f * b);
    o.Set(B::Head, 0);
    o.Set(B::LeftShoulder, 0, 0, -1.0f * b);
    o.Set(B::RightShoulder, 0, 0, 1.0f * b);
    o.Set(B::LeftUpperArm, 2, 0, -6 - b);
    o.Set(B::RightUpperArm, 2, 0, 6 + b);
    o.Set(B::LeftLowerArm, -10);
    o.Set(B::RightLowerArm, -10);
    o.Set(B::LeftHand, 0);
    o.Set(B::RightHand, 0);
    o.Set(B::LeftUpperLeg, -2, 0, -2);
    o.Set(B::RightUpperLeg, -2, 0, 2);
    o.Set(B::LeftLowerLeg, 3);
    o.Set(B::RightLowerLeg, 3);
    o.Set(B::LeftFoot, -1);
    o.Set(B::RightFoot, -1);
    o.Hips({0, -0.005f + 0.004f * b, 0});
}

void Walk(float p, Pose& o) { Stride(p, {24, 40, 5, 18, 12, 3, 0.018f, 4}, o); }
void Run(float p, Pose& o) { Stride(p, {38, 85, 12, 32, 80, 10, 0.04f, 6}, o); }
void Sprint(float p, Pose& o) { Stride(p, {48, 105, 15, 50, 90, 18, 0.05f, 8}, o); }
// Running the phase backwards makes the bent leg travel backward instead of forward, matching the
// negative root velocity.
void WalkBack(float p, Pose& o) { Stride(1.0f - p, {18, 35, 6, 12, 12, -2, 0.015f, 3}, o); }
void StrafeLeft(float p, Pose& o) { Stride(p, {0, 30, 5, 6, 12, 2, 0.015f, 0}, o, -1); }
void StrafeRight(float p, Pose& o) { Stride(p, {0, 30, 5, 6, 12, 2, 0.015f, 0}, o, 1); }

void Turn(float p, Pose& o, float dir) {
    // Small steps on the spot while the hips lead the turn.
    Stride(p, {6, 30, 4, 4, 10, 1, 0.01f, 0}, o);
    // Must follow Stride, which sets the same two bones: these calls replace its values, they do
    // not add to them.
    o.Set(B::Spine, 0, 6 * dir);
    o.Set(B::Head, 0, 8 * dir);
}
void TurnLeft(float p, Pose& o) { Turn(p, o, -1); }
void TurnRight(float p, Pose& o) { Turn(p, o, 1); }

// Every term with the phase is multiplied by step, so step 0 holds a still crouch and step 1
// walks. At p = 0.25 with step 1 the thighs are at -83 and -47 degrees around the base of -65.
void CrouchBase(Pose& o, float p, float step) {
    float s = std::sin(kTau * p), c = std::cos(kTau * p);
    float l = -65 - step * 18 * s, r = -65 + step * 18 * s;
    float lk = 105 + step * 25 * std::max(0.0f, c), rk = 105 + step * 25 * std::max(0.0f, -c);
    o.Set(B::LeftUpperLeg, l, 0, -4);
    o.Set(B::RightUpperLeg, r, 0, 4);
    o.Set(B::LeftLowerLeg, lk);
    o.Set(B::RightLowerLeg, rk);
    o.Set(B::LeftFoot, -(l + lk) * 0.9f);
    o.Set(B::RightFoot, -(r + rk) * 0.9f);
    // Spine and chest pitch 30 degrees forward together; the head takes back 25 so the face stays
    // nearly level.
    o.Set(B::Spine, 22);
    o.Set(B::Chest, 8);
    o.Set(B::Head, -25);
    o.Set(B::LeftUpperArm, -20, 0, -10);
    o.Set(B::RightUpperArm, -20, 0, 10);
    o.Set(B::LeftLowerArm, -40);
    o.Set(B::RightLowerArm, -40);
    o.Hips({0, -0.33f + 0.01f * std::cos(2 * kTau * p) * step, -0.05f});
}
void CrouchIdle(float p, Pose& o) { CrouchBase(o, p, 0); }
void CrouchWalk(float p, Pose& o) { CrouchBase(o, p, 1); }

// Upper-body poses: the arms hold the weapon; breathing keeps them alive.
void AimShort(float p, Pose& o) {
    float b = 0.6f * std::sin(kTau * p);
    o.Set(B::Spine, 2 + b * 0.3f);
    o.Set(B::Chest, 0);
    o.Set(B::RightShoulder, 0);
    o.Set(B::LeftShoulder, 0);
    o.Set(B::RightUpperArm, -85 + b, -12, 0);
    o.Set(B::RightLowerArm, -5);
    o.Set(B::RightHand, -5);
    o.Set(B::LeftUpperArm, -80 + b, 28, 0);
    o.Set(B::LeftLowerArm, -25, 0, 0);
    o.Set(B::LeftHand, 0);
    o.Set(B::Head, 4);
}
void AimLong(float p, Pose& o) {
    // Stock at the right shoulder: the right elbow out to the side, the
    // right hand by the chin; the left arm reaches well forward under the barrel.
    float b = 0.6f * std::sin(kTau * p);
    // Spine and chest turn the torso 25 degrees to one side, while neck and head turn back 24, so
    // the face still points almost straight ahead.
    o.Set(B::Spine, 3 + b * 0.3f, 15);
    o.Set(B::Chest, 0, 10);
    o.Set(B::Neck, 0, -12);
    o.Set(B::Head, 8, -12);
    o.Set(B::RightShoulder, 0);
    o.Set(B::LeftShoulder, 0);
    o.Set(B::RightUpperArm, -30 + b, -10, 65);
    o.Set(B::RightLowerArm, -120, 0, 0);
    o.Set(B::RightHand, 0, 0, -10);
    o.Set(B::LeftUpperArm, -80 + b, 30, 0);
    o.Set(B::LeftLowerArm, -15);
    o.Set(B::LeftHand, 0);
}
void GuardShort(float p, Pose& o) {
    float b = 0.8f * std::sin(kTau * p);
    // Only arm bones are set, so the torso keeps the motion of whatever lies below this pose.
    o.Set(B::RightUpperArm, -25 + b, 0, 8);
    o.Set(B::RightLowerArm, -45);
    o.Set(B::RightHand, 10);
    o.Set(B::LeftUpperArm, 2 + b, 0, -8);
    o.Set(B::LeftLowerArm, -15);
}
void GuardLong(float p, Pose& o) {
    float b = 0.8f * std::sin(kTau * p);
    o.Set(B::Spine, 1, 6);
    o.Set(B::RightUpperArm, -20 + b, 0, 22);
    o.Set(B::RightLowerArm, -80);
    o.Set(B::LeftUpperArm, -45 + b, 35, 0);
    o.Set(B::LeftLowerArm, -60);
}

float Bump(float p, float peak) {
    // Rises to 1 at `peak`, back to 0 at 1.
    if (p <= 0 || p >= 1) return 0;
    // The factor is a quarter turn: a sine up to the peak, then a cosine down from it. With peak
    // 0.15, both p = 0.075 and p = 0.575 give about 0.71, each being halfway along its side.
    return p < peak ? std::sin(0.5f * kTau * 0.5f * p / peak) : std::cos(0.5f * kTau * 0.5f * (p - peak) / (1 - peak));
}

// At either end the angles are zero but the weights are still 1, since Set always writes full
// weight; zero here means the rest pose, not an unanimated bone.
void Recoil(float p, Pose& o) {
    float k = Bump(p, 0.15f);
    o.Set(B::RightUpperArm, -9 * k);
    o.Set(B::LeftUpperArm, -7 * k);
    o.Set(B::RightLowerArm, -5 * k);
    o.Set(B::Chest, -3 * k);
    o.Set(B::Head, -2 * k);
}
void Punch(float p, Pose& o) {
    float k = Bump(p, 0.35f);
    o.Set(B::Spine, 4 * k, 25 * k);
    o.Set(B::Chest, 0, 15 * k);
    // The arm goes from a bent guard (-30 and -110) at k = 0 to nearly straight ahead (-85 and
    // -10) at k = 1.
    o.Set(B::RightUpperArm, -30 - 55 * k, -20 * k, 15 * (1 - k));
    o.Set(B::RightLowerArm, -110 + 100 * k);
    o.Set(B::LeftUpperArm, -35, 20, 0);
    o.Set(B::LeftLowerArm, -110);
}
void Reload(float p, Pose& o) {
    // The left hand goes down to the belt for a magazine and back up to the weapon.
    float k = Bump(p, 0.45f);
    o.Set(B::RightUpperArm, -35, 0, 15);
    o.Set(B::RightLowerArm, -80);
    o.Set(B::LeftUpperArm, -50 + 55 * k, 30 * (1 - k), -10 * k);
    o.Set(B::LeftLowerArm, -70 + 40 * k);
    o.Set(B::Head, 15 * k);
    o.Set(B::Spine, 6 * k);
}
void Hit(float p, Pose& o) {
    float k = Bump(p, 0.2f);
    o.Set(B::Spine, -10 * k, 6 * k);
    o.Set(B::Chest, -8 * k);
    o.Set(B::Head, -15 * k, -10 * k);
    o.Set(B::LeftUpperArm, 0, 0, -20 * k);
    o.Set(B::RightUpperArm, 0, 0, 20 * k);
}
void Injection(float p, Pose& o) {
    // The right hand comes across and down to the left thigh, pauses, returns.
    float k = std::min(1.0f, Bump(p, 0.5f) * 1.6f);
    o.Set(B::RightUpperArm, -25 * k, 0, -18 * k);
    o.Set(B::RightLowerArm, -30 * k);
    o.Set(B::RightHand, 0, 0, -20 * k);
    o.Set(B::Spine, 12 * k, -10 * k);
    o.Set(B::Head, 25 * k, -15 * k);
}
void Jump(float p, Pose& o) {
    // The full pose is reached at a third of the clip and then held; unlike the Bump clips it does
    // not return to rest.
    float k = std::min(1.0f, p * 3);
    o.Set(B::LeftUpperLeg, -45 * k);
    o.Set(B::RightUpperLeg, -10 * k);
    o.Set(B::LeftLowerLeg, 80 * k);
    o.Set(B::RightLowerLeg, 40 * k);
    o.Set(B::LeftFoot, -20 * k);
    o.Set(B::RightFoot, 15 * k);
    o.Set(B::LeftUpperArm, -50 * k, 0, -25 * k);
    o.Set(B::RightUpperArm, -30 * k, 0, 25 * k);
    o.Set(B::LeftLowerArm, -30 * k);
    o.Set(B::RightLowerArm, -30 * k);
    o.Set(B::Spine, 6 * k);
}
void Fall(float p, Pose& o) {
    float s = std::sin(kTau * p);
    o.Set(B::LeftUpperLeg, -30 + 5 * s);
    o.Set(B::RightUpperLeg, -15 - 5 * s);
    o.Set(B::LeftLowerLeg, 50);
    o.Set(B::RightLowerLeg, 35);
    o.Set(B::LeftUpperArm, -20 + 8 * s, 0, -55);
    o.Set(B::RightUpperArm, -20 - 8 * s, 0, 55);
    o.Set(B::LeftLowerArm, -20);
    o.Set(B::RightLowerArm, -20);
    o.Set(B::Spine, 4);
}
// Writes nothing, so a cleared pose keeps zero weights and covers nothing beneath it.
void Empty(float, Pose&) {}

// Entries follow the field order of ProceduralClip. Distance per cycle is velocity times length,
// so run covers 2.8 in 0.7 s; changing a length alone changes the stride, not the speed.
std::vector<ProceduralClip> MakeClips() {
    // Strides: walk 1.5 m/s (1.65 per 1.1 s cycle), run 4 m/s, sprint 6.5 m/s.
    return {
        {"idle", 3.0f, true, {}, 0, Idle},
        {"walk", 1.1f, true, {0, 0, 1.5f}, 0, Walk},
        {"run", 0.7f, true, {0, 0, 4.0f}, 0, Run},
        {"sprint", 0.55f, true, {0, 0, 6.5f}, 0, Sprint},
        {"walk_back", 1.1f, true, {0, 0, -1.2f}, 0, WalkBack},
        {"strafe_left", 1.0f, true, {-1.4f, 0, 0}, 0, StrafeLeft},
        {"strafe_right", 1.0f, true, {1.4f, 0, 0}, 0, StrafeRight},
        {"turn_left", 1.0f, true, {}, -120.0f, TurnLeft},
        {"turn_right", 1.0f, true, {}, 120.0f, TurnRight},
        {"crouch_idle", 3.0f, true, {}, 0, CrouchIdle},
        {"crouch_walk", 1.2f, true, {0, 0, 1.0f}, 0, CrouchWalk},
        {"aim_short", 2.5f, true, {}, 0, AimShort},
        {"aim_long", 2.5f, true, {}, 0, AimLong},
        {"guard_short", 2.5f, true, {}, 0, GuardShort},
        {"guard_long", 2.5f, true, {}, 0, GuardLong},
        {"jump", 0.5f, false, {}, 0, Jump},
        {"fall", 1.0f, true, {}, 0, Fall},
        {"recoil", 0.2f, false, {}, 0, Recoil},
        {"punch", 0.6f, false, {}, 0, Punch},
        {"reload", 1.8f, false, {}, 0, Reload},
        {"hit", 0.5f, false, {}, 0, Hit},
        {"injection", 1.5f, false, {}, 0, Injection},
        {"empty", 1.0f, true, {}, 0, Empty},
    };
}
}  // namespace

const std::vector<ProceduralClip>& AllClips() {
    // Built on the first call and never changed afterwards, so pointers from FindClip stay good
    // while the program runs.
    static const std::vector<ProceduralClip> clips = MakeClips();
    return clips;
}

// Exact, case-sensitive match by linear search; keep the result rather than looking it up each
// frame.
const ProceduralClip* FindClip(std::string_view name) {
    for (const auto& c : AllClips())
        if (c.name == name) return &c;
    return nullptr;
}
