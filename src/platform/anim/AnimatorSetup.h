#pragma once
// The set-up of an animation controller, as a data asset
// (assets/anim/*.json, type "AnimatorSetup"): its parameters, and layers of
// state machines whose states play procedural clips or blends of them.
//
//   {"type": "AnimatorSetup",
//    "parameters": [{"name": "Speed", "kind": "float"}, {"name": "Hit", "kind": "trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Move", "posePass": true,
//      "states": [{"name": "Move", "blendX": "Speed",
//                  "motions": [{"clip": "idle", "x": 0}, {"clip": "walk", "x": 1.5}],
//                  "speedParameter": "speedMultiplier"},
//                 {"name": "Reload", "clip": "reload",
//                  "events": [{"time": 0.95, "function": "EndReloadWeapon"}]}],
//      "transitions": [{"from": "Any", "to": "Reload", "duration": 0.1,
//                       "conditions": [{"parameter": "Reload", "mode": "trigger"}]},
//                      {"from": "Reload", "to": "Move", "hasExitTime": true, "exitTime": 1}]}]}
//
// Parameters: kind "float", "int", "bool" or "trigger", with a start `value`.
// States play one `clip`, or blend `motions` by the float `blendX` (1D:
// linear between neighbouring x thresholds) or by `blendX` and `blendY` (2D
// gradient bands: linear between neighbouring motions' (x, y) points). `speed`
// scales playback, and so does the float named by `speedParameter`.
// Events call the named operation on the controller's object (SendMessage)
// when the state's normalised time passes `time`, once per pass.
// Transitions: `from` a state name or "Any"; conditions with mode "greater",
// "less" (floats and ints), "equals", "notEqual" (ints), "true", "false"
// (bools) or "trigger"; all conditions must hold, and with hasExitTime the
// state's normalised time must have reached exitTime (per loop for looping
// states). `duration` is the cross-fade in seconds. Any-state transitions are
// tried before the current state's own, and never re-enter the current state
// unless canTransitionToSelf.
// Layers: `weight`, `blending` "override" or "additive", and `mask`, the bone
// names the layer may move (empty: every bone). `posePass` layers get the
// OnPosePass(layer) hook.
//
// Error tier: content. Unknown clips, states, parameters or modes stop the
// load with a message naming the file and the place.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/Clips.h"
#include "platform/anim/HumanBone.h"
#include "platform/scene/Asset.h"

class FieldVisitor;

struct AnimParameterDef {
    std::string name;
    std::string kind = "float";
    float value = 0;
    void VisitFields(FieldVisitor& v);
};
struct AnimMotionDef {
    std::string clip;
    float x = 0, y = 0;
    void VisitFields(FieldVisitor& v);
};
struct AnimEventDef {
    float time = 0;
    std::string function;
    void VisitFields(FieldVisitor& v);
};
struct AnimStateDef {
    std::string name;
    std::string clip;
    std::string blendX, blendY;
    std::vector<AnimMotionDef> motions;
    float speed = 1;
    std::string speedParameter;
    std::vector<AnimEventDef> events;
    void VisitFields(FieldVisitor& v);
};
struct AnimConditionDef {
    std::string parameter;
    std::string mode;
    float threshold = 0;
    void VisitFields(FieldVisitor& v);
};
struct AnimTransitionDef {
    std::string from = "Any";
    std::string to;
    std::vector<AnimConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.1f;
    bool canTransitionToSelf = false;
    void VisitFields(FieldVisitor& v);
};
struct AnimLayerDef {
    std::string name;
    float weight = 1;
    std::string blending = "override";
    std::vector<std::string> mask;
    bool posePass = false;
    std::string defaultState;
    std::vector<AnimStateDef> states;
    std::vector<AnimTransitionDef> transitions;
    void VisitFields(FieldVisitor& v);
};

enum class AnimParamKind { Float, Int, Bool, Trigger };
enum class AnimConditionMode { Greater, Less, Equals, NotEqual, True, False, Trigger };

// The checked, indexed form the controller runs.
struct AnimCompiled {
    struct Param {
        std::string name;
        int id;
        AnimParamKind kind;
        float value;
    };
    struct Motion {
        const ProceduralClip* clip;
        float x, y;
    };
    struct Event {
        float time;
        std::string function;
    };
    struct State {
        std::string name;
        int nameHash;
        std::vector<Motion> motions;
        int blendX = -1, blendY = -1;  // parameter indices
        float speed = 1;
        int speedParam = -1;
        std::vector<Event> events;
        bool loop = true;
    };
    struct Condition {
        int param;
        AnimConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        float duration;
        bool canTransitionToSelf;
    };
    struct Layer {
        std::string name;
        float weight;
        bool additive;
        std::array<bool, kHumanBoneCount> mask;
        bool posePass;
        int defaultState;
        std::vector<State> states;
        std::vector<Transition> anyTransitions;
        std::vector<std::vector<Transition>> stateTransitions;
    };
    std::vector<Param> params;
    std::vector<Layer> layers;
};

class AnimatorSetup : public Asset {
public:
    std::vector<AnimParameterDef> parameters;
    std::vector<AnimLayerDef> layers;

    void VisitFields(FieldVisitor& v) override;
    // Checks and indexes the definitions; throws ContentError naming the problem.
    void OnLoaded() override;
    // The same, for set-ups made in code: false with `error` on a problem.
    bool Compile(std::string& error);
    const AnimCompiled& Compiled() const { return compiled_; }
    // Bumped by every successful Compile, so controllers notice a rebuilt set-up.
    int Version() const { return version_; }

    // Reads a set-up from JSON text in the asset format (for tools and tests).
    static std::unique_ptr<AnimatorSetup> FromJson(const nlohmann::json& j, std::string& error);

private:
    AnimCompiled compiled_;
    int version_ = 0;
};

// The id of a parameter or state name: a stable hash of the text.
int AnimNameHash(std::string_view name);
