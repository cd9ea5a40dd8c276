#pragma once
// Plays an AnimatorSetup on the humanoid rig of its object (the HumanoidRig
// on the same object, or the first one below it): parameters, layered state
// machines, blends of procedural clips, animation events, root motion and the
// pose pass. The AnimationSystem module updates every enabled controller once
// per frame in the animation phase, in this order:
//   1. each layer takes the first transition whose conditions hold (any-state
//      transitions first; none while the layer is already cross-fading); the
//      triggers it tested are consumed;
//   2. state times advance by the scaled frame time x `speed` x the state's
//      speed (and speed parameter); events whose time was passed fire through
//      SendMessage on the object, once per pass, for the fading-out state too;
//   3. the layers are blended into one pose and written to the bones (rest
//      pose x clip offset); this frame's root motion is measured;
//   4. OnRootMotion() is called on every other component of the object; if
//      none of them read DeltaPosition(), DeltaRotation(), Velocity(),
//      RootPosition() or RootRotation() there (or called ClaimRootMotion())
//      and applyRootMotion is on, the controller moves and turns its object
//      by the root motion itself;
//   5. for each layer with posePass, OnPosePass(layer) on every other
//      component; bone changes made there (SetBoneLocalRotation, or writing
//      bone transforms directly) are the final pose; IK goals with a weight
//      above 0 then pull their limb (two-bone IK) and are cleared for the next
//      frame.
// A disabled controller holds its pose, fires no events and moves nothing;
// parameters can still be set.
//
// Error tier: content. A parameter, state or layer the set-up does not have
// logs one warning per controller and name and is otherwise ignored (reads
// give 0 / false). Without a set-up every call is harmless.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorSetup.h"
#include "platform/anim/HumanBone.h"
#include "platform/anim/Pose.h"
#include "platform/scene/Component.h"

class HumanoidRig;

struct AnimStateInfo {
    std::string name;       // "" when the layer does not exist
    int nameHash = 0;
    float normalizedTime = 0;  // 0..1 over the first pass, counts on over loops
    float length = 0;          // seconds per pass at speed 1
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class AnimationController final : public Component {
public:
    AnimationController();
    ~AnimationController() override;

    AssetRef<AnimatorSetup> setup;
    bool applyRootMotion = false;
    float speed = 1.0f;

    // Replaces the set-up; parameters and states start over.
    void SetSetup(AnimatorSetup* s);

    // ---- parameters --------------------------------------------------------
    // The id of a parameter name (the same for every controller).
    static int ParameterId(std::string_view name) { return AnimNameHash(name); }
    bool HasParameter(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    // Moves the float towards `value` as a first-order lag with time constant
    // `dampTime`: after dampTime seconds of the same target it has covered
    // 63% of the way, after 3 x dampTime 95%. dampTime <= 0 sets it at once.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    // A trigger stays set until a transition that tests it fires.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);

    // ---- layers and states ---------------------------------------------------
    int LayerCount() const;
    int GetLayerIndex(std::string_view name) const;  // -1 when absent
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    // The playing state (the one being left during a cross-fade).
    AnimStateInfo GetCurrentState(int layer) const;
    // The state being faded in; empty name when not in a transition.
    AnimStateInfo GetNextState(int layer) const;
    bool IsInTransition(int layer) const;
    // Jumps to a state (layer -1: the first layer that has it).
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // Fades into a state over `duration` seconds.
    void CrossFade(std::string_view state, float duration, int layer = -1);

    // ---- root motion (this frame's, in world space) ----------------------------
    Vector3 DeltaPosition() const;
    Quaternion DeltaRotation() const;
    // DeltaPosition() / frame time (zero for a zero frame time).
    Vector3 Velocity() const;
    // Where the root motion would put the object this frame: its position
    // plus DeltaPosition(), its rotation turned by DeltaRotation().
    Vector3 RootPosition() const;
    Quaternion RootRotation() const;
    // The point between the feet that carries the weight: nearer the lower foot.
    Vector3 PivotPosition() const { return pivot_; }
    // Marks this frame's root motion as handled by the calling component.
    void ClaimRootMotion() { rootClaimed_ = true; }

    // ---- rig and pose pass -----------------------------------------------------
    HumanoidRig* Rig() const;
    Transform* GetBoneTransform(HumanBone b) const;
    void SetBoneLocalRotation(HumanBone b, Quaternion localRotation);
    void SetIKPosition(IKGoal goal, Vector3 position);
    void SetIKPositionWeight(IKGoal goal, float weight);
    float GetIKPositionWeight(IKGoal goal) const;
    // The goal's position: the set one while its weight is above 0, else
    // where the animated limb end is this frame.
    Vector3 GetIKPosition(IKGoal goal) const;

    // ---- for the animation module ----------------------------------------------
    void Evaluate(float dt);
    static const std::vector<AnimationController*>& All();

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = 0;
        float time = 0;
        int next = -1;
        float nextTime = 0;
        float fade = 0, fadeDuration = 0;
        float weight = 1;
    };
    struct Goal {
        Vector3 position;
        float weight = 0;
    };

    bool Ready() const;
    void Rebuild();
    int ParamIndex(int id, AnimParamKind want, bool forWrite, std::string_view nameForMessage) const;
    int ParamIndex(std::string_view name, AnimParamKind want, bool forWrite) const;
    void Warn(const std::string& what) const;
    int FindState(std::string_view name, int& layer) const;
    bool ConditionsHold(const AnimCompiled::Transition& t, const LayerRun& run) const;
    void StartTransition(int layer, const AnimCompiled::Transition& t);
    void Advance(int layer, int state, float& time, float dt);
    float StateLength(const AnimCompiled::State& s) const;
    float Playback(const AnimCompiled::State& s) const;
    void BlendWeights(const AnimCompiled::State& s, std::vector<float>& w) const;
    void SampleState(const AnimCompiled::State& s, float time, Pose& out, Vector3& rootVel, float& turn) const;
    void ApplyPose(const Pose& pose);
    void SolveIK();
    void UpdatePivot();

    const AnimatorSetup* built_ = nullptr;
    int builtVersion_ = -1;
    std::vector<Param> params_;
    std::vector<LayerRun> layers_;
    std::array<Goal, 4> goals_{};
    Vector3 deltaPosition_, velocity_, pivot_;
    Quaternion deltaRotation_;
    mutable bool rootRead_ = false;
    bool rootClaimed_ = false;
    bool inRootHook_ = false;
    int registryIndex_ = -1;
    mutable std::vector<std::string> warned_;
    mutable HumanoidRig* rig_ = nullptr;
};
