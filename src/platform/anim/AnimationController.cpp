/*
 * Runs the layers of a compiled animator setup and turns them into bone poses and root motion.
 * Each layer plays one state and may fade into a next one; parameters set by callers decide
 * transitions, blend weights and playback rate. Evaluate does the frame's work in a fixed order:
 * transitions and time, pose, root motion, pose pass, then IK, each step relying on the results
 * before it. The parameter and layer arrays are parallel to the compiled setup, so Ready must hold
 * before they are indexed by its numbers.
 */
#include "platform/anim/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/HumanoidRig.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace {
std::vector<AnimationController*>& Registry() {
    static std::vector<AnimationController*> all;
    return all;
}
constexpr float kReferenceHeight = 1.8f;  // the clips' strides and offsets are for this height
}  // namespace

AnimationController::AnimationController() = default;
AnimationController::~AnimationController() {
    // An index of -1 means the object is not in the registry, so this unregisters only when
    // OnDestroy has not already run.
    if (registryIndex_ >= 0) OnDestroy();
}

const std::vector<AnimationController*>& AnimationController::All() { return Registry(); }

void AnimationController::VisitFields(FieldVisitor& v) {
    v("setup", setup);
    v("applyRootMotion", applyRootMotion);
    v("speed", speed);
}

void AnimationController::OnCreate() {
    registryIndex_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void AnimationController::OnEnable() {
    // Rebuilds only for a different setup, so disabling and enabling again keeps parameters,
    // states and times.
    if (!built_ || built_ != setup.Get()) Rebuild();
}

void AnimationController::OnDestroy() {
    auto& reg = Registry();
    if (registryIndex_ >= 0 && registryIndex_ < static_cast<int>(reg.size()) && reg[registryIndex_] == this) {
        // The last entry fills the gap and learns its new index, which makes removal quick but
        // changes the order of All(). Removing index 1 of four moves the entry at 3 to 1.
        reg[registryIndex_] = reg.back();
        reg[registryIndex_]->registryIndex_ = registryIndex_;
        reg.pop_back();
    }
    registryIndex_ = -1;
}

void AnimationController::SetSetup(AnimatorSetup* s) {
    setup = s;
    Rebuild();
}

// Starts over from the setup's defaults: parameter values, pending triggers, fades and state times
// are lost.
void AnimationController::Rebuild() {
    built_ = setup.Get();
    params_.clear();
    layers_.clear();
    if (!built_) return;
    builtVersion_ = built_->Version();
    const AnimCompiled& c = built_->Compiled();
    for (auto& p : c.params) {
        // The default is stored in all three forms, so whichever kind is read finds it: 1.0
        // becomes 1.0, 1 and true.
        Param v;
        v.f = p.value;
        v.i = static_cast<int>(p.value);
        v.b = p.value != 0;
        params_.push_back(v);
    }
    for (auto& l : c.layers) {
        LayerRun r;
        r.state = l.defaultState;
        r.weight = l.weight;
        layers_.push_back(r);
    }
}

bool AnimationController::Ready() const {
    // The version check catches a setup that was changed in place, where the pointer is the same
    // but the compiled arrays may differ in size or order.
    return built_ && built_ == setup.Get() && builtVersion_ == built_->Version() && !layers_.empty();
}

void AnimationController::Warn(const std::string& what) const {
    // Each text is logged once per controller, so a call repeated every frame does not flood the
    // log.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    Log::Warning("animation on " + Owner().name + (built_ ? " (" + built_->Id() + ")" : std::string()) + ": " +
                 what);
}

// ---- parameters ---------------------------------------------------------------

int AnimationController::ParamIndex(int id, AnimParamKind want, bool forWrite, std::string_view name) const {
    if (!Ready()) {
        // Without a setup there is nothing to look up, and the call fails without a warning.
        if (!built_ && setup.Get() == nullptr) return -1;
        // Builds on demand, so parameters can be set or read before the first Evaluate. The cast
        // is needed because the getters are const.
        const_cast<AnimationController*>(this)->Rebuild();
        if (!Ready()) return -1;
    }
    const auto& ps = built_->Compiled().params;
    for (size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].id != id) continue;
        AnimParamKind k = ps[i].kind;
        // A trigger may also be used through the bool calls, but a plain bool is refused by the
        // trigger calls.
        bool ok = k == want || (want == AnimParamKind::Bool && k == AnimParamKind::Trigger) ||
                  (want == AnimParamKind::Trigger && k == AnimParamKind::Trigger);
        if (!ok) {
            Warn(std::string(forWrite ? "writing" : "reading") + " parameter \"" + ps[i].name +
                 "\" as the wrong kind");
            return -1;
        }
        return static_cast<int>(i);
    }
    std::string what = "no parameter ";
    if (name.empty()) {
        what += "with id ";
        what += std::to_string(id);
    } else {
        what += "\"";
        what += name;
        what += "\"";
    }
    Warn(what);
    return -1;
}

int AnimationController::ParamIndex(std::string_view name, AnimParamKind want, bool forWrite) const {
    // The lookup goes by id; the name is passed along only for the warning text.
    return ParamIndex(ParameterId(name), want, forWrite, name);
}

bool AnimationController::HasParameter(std::string_view name) const {
    // Looks only at the setup already built: it neither rebuilds nor warns, so before the first
    // build the answer is false.
    if (!built_) return false;
    for (auto& p : built_->Compiled().params)
        if (p.name == name) return true;
    return false;
}

void AnimationController::SetFloat(std::string_view n, float v) { SetFloat(n, v, 0, 0); }
void AnimationController::SetFloat(int id, float v) { SetFloat(id, v, 0, 0); }
void AnimationController::SetFloat(std::string_view n, float v, float damp, float dt) {
    int i = ParamIndex(n, AnimParamKind::Float, true);
    // A NaN let in here would stay, since the damped form computes each new value from the old
    // one.
    if (i < 0 || !std::isfinite(v)) return;
    float& f = params_[i].f;
    // Closes a share of the gap that depends on dt / damp: with both at 0.1, a value at 0 heading
    // for 1 reaches about 0.63. Two half steps land on the same value as one full step, so the
    // frame rate does not change the curve. With damp at 0 the value is set at once.
    f = damp > 0 && dt >= 0 ? f + (v - f) * (1.0f - std::exp(-dt / damp)) : v;
}
void AnimationController::SetFloat(int id, float v, float damp, float dt) {
    int i = ParamIndex(id, AnimParamKind::Float, true, {});
    if (i < 0 || !std::isfinite(v)) return;
    float& f = params_[i].f;
    f = damp > 0 && dt >= 0 ? f + (v - f) * (1.0f - std::exp(-dt / damp)) : v;
}
float AnimationController::GetFloat(std::string_view n) const {
    int i = ParamIndex(n, AnimParamKind::Float, false);
    return i < 0 ? 0.0f : params_[i].f;
}
float AnimationController::GetFloat(int id) const {
    int i = ParamIndex(id, AnimParamKind::Float, false, {});
    return i < 0 ? 0.0f : params_[i].f;
}
void AnimationController::SetInteger(std::string_view n, int v) {
    if (int i = ParamIndex(n, AnimParamKind::Int, true); i >= 0) params_[i].i = v;
}
void AnimationController::SetInteger(int id, int v) {
    if (int i = ParamIndex(id, AnimParamKind::Int, true, {}); i >= 0) params_[i].i = v;
}
int AnimationController::GetInteger(std::string_view n) const {
    int i = ParamIndex(n, AnimParamKind::Int, false);
    return i < 0 ? 0 : params_[i].i;
}
int AnimationController::GetInteger(int id) const {
    int i = ParamIndex(id, AnimParamKind::Int, false, {});
    return i < 0 ? 0 : params_[i].i;
}
void AnimationController::SetBool(std::string_view n, bool v) {
    if (int i = ParamIndex(n, AnimParamKind::Bool, true); i >= 0) params_[i].b = v;
}
void AnimationController::SetBool(int id, bool v) {
    if (int i = ParamIndex(id, AnimParamKind::Bool, true, {}); i >= 0) params_[i].b = v;
}
bool AnimationController::GetBool(std::string_view n) const {
    int i = ParamIndex(n, AnimParamKind::Bool, false);
    return i >= 0 && params_[i].b;
}
bool AnimationController::GetBool(int id) const {
    int i = ParamIndex(id, AnimParamKind::Bool, false, {});
    return i >= 0 && params_[i].b;
}
void AnimationController::SetTrigger(std::string_view n) {
    // Stays set until a transition that tests it starts, or until ResetTrigger; it does not expire
    // with the frame.
    if (int i = ParamIndex(n, AnimParamKind::Trigger, true); i >= 0) params_[i].b = true;
}
void AnimationController::SetTrigger(int id) {
    if (int i = ParamIndex(id, AnimParamKind::Trigger, true, {}); i >= 0) params_[i].b = true;
}
void AnimationController::ResetTrigger(std::string_view n) {
    if (int i = ParamIndex(n, AnimParamKind::Trigger, true); i >= 0) params_[i].b = false;
}
void AnimationController::ResetTrigger(int id) {
    if (int i = ParamIndex(id, AnimParamKind::Trigger, true, {}); i >= 0) params_[i].b = false;
}

// ---- layers and states ----------------------------------------------------------

int AnimationController::LayerCount() const { return Ready() ? static_cast<int>(layers_.size()) : 0; }

int AnimationController::GetLayerIndex(std::string_view name) const {
    if (!Ready()) return -1;
    const auto& ls = built_->Compiled().layers;
    for (size_t i = 0; i < ls.size(); ++i)
        if (ls[i].name == name) return static_cast<int>(i);
    return -1;
}

float AnimationController::GetLayerWeight(int l) const {
    return Ready() && l >= 0 && l < LayerCount() ? layers_[l].weight : 0.0f;
}
void AnimationController::SetLayerWeight(int l, float w) {
    if (!Ready() || l < 0 || l >= LayerCount()) {
        Warn("no layer " + std::to_string(l));
        return;
    }
    // Layer 0 stores its weight too, but Evaluate uses that layer at full strength regardless.
    layers_[l].weight = Mathf::Clamp01(w);
}

AnimStateInfo AnimationController::GetCurrentState(int l) const {
    AnimStateInfo info;
    if (!Ready() || l < 0 || l >= LayerCount()) return info;
    const auto& s = built_->Compiled().layers[l].states[layers_[l].state];
    info.name = s.name;
    info.nameHash = s.nameHash;
    // Counted in passes and not wrapped: 2.25 is a quarter into the third pass of a loop. A state
    // that does not loop also keeps rising past 1.
    info.normalizedTime = layers_[l].time;
    info.length = StateLength(s);
    info.loop = s.loop;
    return info;
}

AnimStateInfo AnimationController::GetNextState(int l) const {
    AnimStateInfo info;
    // Outside a fade the result is a default info, the same as for a bad layer number.
    if (!Ready() || l < 0 || l >= LayerCount() || layers_[l].next < 0) return info;
    const auto& s = built_->Compiled().layers[l].states[layers_[l].next];
    info.name = s.name;
    info.nameHash = s.nameHash;
    info.normalizedTime = layers_[l].nextTime;
    info.length = StateLength(s);
    info.loop = s.loop;
    return info;
}

bool AnimationController::IsInTransition(int l) const {
    return Ready() && l >= 0 && l < LayerCount() && layers_[l].next >= 0;
}

int AnimationController::FindState(std::string_view name, int& layer) const {
    // `layer` goes both ways: a negative value searches the layers in order and receives the one
    // where the first match was found, while another value limits the search to that layer. On
    // failure it is left unchanged.
    if (!Ready()) return -1;
    const auto& ls = built_->Compiled().layers;
    for (int l = 0; l < static_cast<int>(ls.size()); ++l) {
        if (layer >= 0 && l != layer) continue;
        for (size_t s = 0; s < ls[l].states.size(); ++s)
            if (ls[l].states[s].name == name) {
                layer = l;
                return static_cast<int>(s);
            }
    }
    return -1;
}

void AnimationController::Play(std::string_view state, int layer, float t) {
    int s = FindState(state, layer);
    if (s < 0) {
        Warn("no state \"" + std::string(state) + "\"");
        return;
    }
    LayerRun& r = layers_[layer];
    r.state = s;
    // `t` is in passes, not seconds, so 0.5 starts halfway through. Clearing `next` below drops a
    // fade in progress.
    r.time = std::max(0.0f, t);
    r.next = -1;
}

void AnimationController::CrossFade(std::string_view state, float duration, int layer) {
    int s = FindState(state, layer);
    if (s < 0) {
        Warn("no state \"" + std::string(state) + "\"");
        return;
    }
    // FindState has already resolved the layer, so Play searches just that one.
    if (duration <= 0) {
        Play(state, layer);
        return;
    }
    LayerRun& r = layers_[layer];
    if (r.next >= 0) {  // a fade in progress is cut short: its target becomes the source
        r.state = r.next;
        r.time = r.nextTime;
    }
    r.next = s;
    r.nextTime = 0;
    r.fade = 0;
    r.fadeDuration = duration;
}

// ---- evaluation ------------------------------------------------------------------

bool AnimationController::ConditionsHold(const AnimCompiled::Transition& t, const LayerRun& run) const {
    if (t.hasExitTime) {
        // The layer number comes from the address of `run`, which must therefore be an element of
        // layers_ and not a copy.
        const auto& layer = built_->Compiled().layers[&run - layers_.data()];
        bool loop = layer.states[run.state].loop;
        float time = run.time;
        // In a loop, an exit time below 1 is compared with the current pass: at 0.8, time 2.3 must
        // wait and 2.85 may leave. From 1 upwards it counts total passes, so 1.5 waits for one and
        // a half.
        if (loop && t.exitTime < 1.0f && time >= 1.0f) time -= std::floor(time);
        if (time < t.exitTime) return false;
    }
    const auto& ps = built_->Compiled().params;
    // Every condition must hold; a transition without conditions depends on its exit time alone.
    for (const auto& c : t.conditions) {
        const Param& p = params_[c.param];
        bool isInt = ps[c.param].kind == AnimParamKind::Int;
        float v = isInt ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimConditionMode::Greater: ok = v > c.threshold; break;
            case AnimConditionMode::Less: ok = v < c.threshold; break;
            // Equality tests use the integer slot and round the threshold, so a stored 1.9999
            // matches 2.
            case AnimConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimConditionMode::NotEqual: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
            case AnimConditionMode::True:
            case AnimConditionMode::Trigger: ok = p.b; break;
            case AnimConditionMode::False: ok = !p.b; break;
        }
        if (!ok) return false;
    }
    return true;
}

void AnimationController::StartTransition(int l, const AnimCompiled::Transition& t) {
    const auto& ps = built_->Compiled().params;
    // Triggers are consumed only by a transition that really starts; one that was tested and
    // refused leaves them set. Layers run in order, so a trigger used up by layer 0 is already off
    // when layer 1 looks at it in the same frame.
    for (const auto& c : t.conditions)
        if (ps[c.param].kind == AnimParamKind::Trigger) params_[c.param].b = false;
    LayerRun& r = layers_[l];
    // Without a duration the state switches at once and no fade is recorded.
    if (t.duration <= 0) {
        r.state = t.to;
        r.time = 0;
        r.next = -1;
        return;
    }
    r.next = t.to;
    r.nextTime = 0;
    r.fade = 0;
    r.fadeDuration = t.duration;
}

// Fills `w` with one weight per motion, shared by length, pose and root motion so that the three
// agree. The state needs at least one motion; with a single one, or no blend parameter, the first
// takes full weight.
void AnimationController::BlendWeights(const AnimCompiled::State& s, std::vector<float>& w) const {
    size_t n = s.motions.size();
    w.assign(n, 0.0f);
    if (n == 1 || s.blendX < 0) {
        w[0] = 1;
        return;
    }
    auto value = [&](int p) {
        const auto& k = built_->Compiled().params[p].kind;
        return k == AnimParamKind::Int ? static_cast<float>(params_[p].i) : params_[p].f;
    };
    float x = value(s.blendX);
    // One axis: the motions must be sorted by rising x, since the first and last serve as the ends
    // beyond which the value is clamped.
    if (s.blendY < 0) {
        if (x <= s.motions.front().x) {
            w.front() = 1;
            return;
        }
        if (x >= s.motions.back().x) {
            w.back() = 1;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            float a = s.motions[i].x, b = s.motions[i + 1].x;
            if (x >= a && x <= b) {
                // With motions at 0, 2 and 5 and x at 3, t is 1/3 and the weights are 0, 0.67 and
                // 0.33. Two motions at the same x would divide by zero, so the first of them wins.
                float t = b > a ? (x - a) / (b - a) : 0.0f;
                w[i] = 1 - t;
                w[i + 1] = t;
                return;
            }
        }
        return;
    }
    float y = value(s.blendY);
    // Gradient bands: each motion's weight falls from 1 at its own point to 0
    // at every other motion's, so blends along a line of motions (idle, walk,
    // run on the Speed axis) are exactly linear between neighbours.
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        float pix = s.motions[i].x, piy = s.motions[i].y;
        float wi = 1.0f;
        for (size_t j = 0; j < n && wi > 0; ++j) {
            if (j == i) continue;
            float ex = s.motions[j].x - pix, ey = s.motions[j].y - piy;
            float len2 = ex * ex + ey * ey;
            // Motions on the same point have no direction between them, and the division below
            // would fail.
            if (len2 < 1e-12f) continue;
            // The position along the line to the other motion: 1 here, 0 there. With idle at y 0,
            // walk at y 2 and the value at 0.5, idle gets 0.75 and walk 0.25.
            float h = 1.0f - ((x - pix) * ex + (y - piy) * ey) / len2;
            wi = std::min(wi, Mathf::Clamp01(h));
        }
        w[i] = wi;
        total += wi;
    }
    if (total <= 0) {
        w[0] = 1;
        return;
    }
    // Off the lines between motions the raw weights need not add up to 1.
    for (float& v : w) v /= total;
}

float AnimationController::StateLength(const AnimCompiled::State& s) const {
    std::vector<float> w;
    BlendWeights(s, w);
    float len = 0;
    // A half-and-half mix of a 1.0 s and a 0.6 s clip lasts 0.8 s. The lower limit on the result
    // matters because Advance divides by it.
    for (size_t i = 0; i < w.size(); ++i) len += w[i] * s.motions[i].clip->length;
    return std::max(len, 1e-3f);
}

float AnimationController::Playback(const AnimCompiled::State& s) const {
    float p = s.speed * speed;
    // A parameter at 0 freezes the state and, through SampleState, its root velocity as well.
    if (s.speedParam >= 0) p *= params_[s.speedParam].f;
    return p;
}

void AnimationController::Advance(int l, int state, float& time, float dt) {
    const auto& s = built_->Compiled().layers[l].states[state];
    // Converts seconds to passes: at a length of 0.8 s and a playback of 1, a step of 0.1 s adds
    // 0.125.
    float rate = Playback(s) / StateLength(s);
    float t0 = time, t1 = time + dt * rate;
    time = std::max(0.0f, t1);
    // A state standing still or running backwards fires no events.
    if (dt <= 0 || t1 <= t0) return;
    // Each event fires once for every pass through its time, [t0, t1).
    for (const auto& e : s.events) {
        if (s.loop) {
            // `k` numbers the passes touched by this step. An event at 0.1 with time going from
            // 0.95 to 1.2 tries k 0 and 1, and only 1.1 lies inside. An event exactly at t1 is
            // left for the next step, so it does not fire twice.
            for (float k = std::floor(t0 - e.time); k <= std::floor(t1 - e.time); k += 1.0f) {
                float at = e.time + k;
                if (at >= t0 && at < t1) Owner().SendMessage(e.function);
            }
        } else if (e.time >= t0 && e.time < t1) {
            Owner().SendMessage(e.function);
        }
    }
}

void AnimationController::SampleState(const AnimCompiled::State& s, float time, Pose& out, Vector3& rootVel,
                                      float& turn) const {
    std::vector<float> w;
    BlendWeights(s, w);
    // The motions of a blend share one phase, so clips of different lengths stay in step, such as
    // the feet of a walk and a run.
    float phase = s.loop ? time - std::floor(time) : Mathf::Clamp01(time);
    float playback = Playback(s);
    out.Clear();
    rootVel = {};
    turn = 0;
    int used = 0;
    Pose one;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] <= 1e-4f) continue;
        const ProceduralClip* clip = s.motions[i].clip;
        one.Clear();
        if (clip->sample) clip->sample(phase, one);
        out.Accumulate(one, w[i]);
        // Scaled by playback so that the ground covered matches the pace of the feet.
        rootVel += clip->rootVelocity * (w[i] * playback);
        turn += clip->turnRate * w[i] * playback;
        ++used;
    }
    if (used) out.Normalise();
}

HumanoidRig* AnimationController::Rig() const {
    // A rig on the object itself wins over one on a child.
    if (auto* r = GetComponent<HumanoidRig>()) return r;
    return GetComponentInChildren<HumanoidRig>(true);
}

Transform* AnimationController::GetBoneTransform(HumanBone b) const {
    HumanoidRig* r = Rig();
    return r ? r->GetBoneTransform(b) : nullptr;
}

void AnimationController::ApplyPose(const Pose& pose) {
    HumanoidRig* r = rig_;
    if (!r || !r->HasBones()) return;
    // The clips' hips offsets are halved for a rig 0.9 tall.
    float scale = r->height / kReferenceHeight;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        auto b = static_cast<HumanBone>(i);
        Transform* t = r->GetBoneTransform(b);
        if (!t) continue;
        // Pose rotations are relative to the rest pose, so an identity rotation leaves the bone at
        // rest. Only the hips also get a position; the other bones keep theirs, which preserves
        // limb lengths.
        Quaternion rot = r->RestRotation(b) * pose.rotation[i];
        if (b == HumanBone::Hips) {
            t->SetLocalPose(r->RestPosition(b) + pose.hipsOffset * scale, rot);
        } else {
            t->SetLocalRotation(rot);
        }
    }
}

void AnimationController::SetBoneLocalRotation(HumanBone b, Quaternion q) {
    // ApplyPose writes the rig's bones in each Evaluate, so a rotation set here lasts only until
    // then. Set from OnPosePass, it comes after the pose and before IK.
    if (Transform* t = GetBoneTransform(b)) t->SetLocalRotation(q.Normalized());
}

void AnimationController::SetIKPosition(IKGoal g, Vector3 p) { goals_[static_cast<int>(g)].position = p; }
void AnimationController::SetIKPositionWeight(IKGoal g, float w) {
    // SolveIK puts the weight back to 0 once it has solved the goal, so a lasting goal needs its
    // weight set again for each Evaluate.
    goals_[static_cast<int>(g)].weight = Mathf::Clamp01(w);
}
float AnimationController::GetIKPositionWeight(IKGoal g) const { return goals_[static_cast<int>(g)].weight; }

namespace {
HumanBone EndBone(IKGoal g) {
    switch (g) {
        case IKGoal::LeftFoot: return HumanBone::LeftFoot;
        case IKGoal::RightFoot: return HumanBone::RightFoot;
        case IKGoal::LeftHand: return HumanBone::LeftHand;
        default: return HumanBone::RightHand;
    }
}
}  // namespace

Vector3 AnimationController::GetIKPosition(IKGoal g) const {
    const Goal& goal = goals_[static_cast<int>(g)];
    // An active goal answers with its target; otherwise the bone's present place is returned, or
    // the object's own position when the rig lacks that bone.
    if (goal.weight > 0) return goal.position;
    Transform* t = GetBoneTransform(EndBone(g));
    return t ? t->Position() : GetTransform().Position();
}

// Solves each goal as a chain of two bones: first the middle joint is bent until the end is as far
// from the top as the target is, then the top joint swings the end onto the line to the target.
void AnimationController::SolveIK() {
    for (int gi = 0; gi < 4; ++gi) {
        Goal& goal = goals_[gi];
        if (goal.weight <= 0 || !goal.position.IsFinite()) continue;
        HumanBone end = EndBone(static_cast<IKGoal>(gi));
        HumanBone mid = *HumanBoneParent(end);
        HumanBone top = *HumanBoneParent(mid);
        Transform* tu = GetBoneTransform(top);
        Transform* tm = GetBoneTransform(mid);
        Transform* te = GetBoneTransform(end);
        if (!tu || !tm || !te) continue;
        Vector3 a = tu->Position(), b = tm->Position(), c = te->Position();
        // The weight sets how far the end is drawn from its animated place: 0.5 aims halfway.
        Vector3 target = Vector3::Lerp(c, goal.position, goal.weight);
        float la = Vector3::Distance(a, b), lb = Vector3::Distance(b, c);
        if (la < 1e-4f || lb < 1e-4f) continue;
        // Keeps the distance within reach and just short of a straight limb. Two bones of 0.4 with
        // a target 1.0 away get 0.799, which the cosine rule below turns into a bend of about 174
        // degrees.
        float d = Mathf::Clamp(Vector3::Distance(a, target), 1e-3f, la + lb - 1e-3f);
        float cosWant = Mathf::Clamp((la * la + lb * lb - d * d) / (2 * la * lb), -1.0f, 1.0f);
        float want = std::acos(cosWant) * Mathf::Rad2Deg;
        float cur = Vector3::Angle(a - b, c - b);
        Vector3 axis = Vector3::Cross(c - b, a - b).Normalized();
        // A straight limb has no bending plane, so the top bone's own right axis is used.
        if (axis == Vector3{}) axis = tu->Rotation() * Vector3::right();
        tm->SetRotation(Quaternion::AngleAxis(cur - want, axis) * tm->Rotation());
        // Bending the middle joint has moved the end, so its position must be read again before
        // the swing.
        Vector3 c2 = te->Position();
        tu->SetRotation(Quaternion::FromToRotation(c2 - a, target - a) * tu->Rotation());
        goal.weight = 0;
    }
}

void AnimationController::UpdatePivot() {
    Transform* l = GetBoneTransform(HumanBone::LeftFoot);
    Transform* r = GetBoneTransform(HumanBone::RightFoot);
    if (!l || !r) {
        pivot_ = GetTransform().Position();
        return;
    }
    Vector3 lp = l->Position(), rp = r->Position();
    // The lower foot carries the weight; a few centimetres decide it.
    float w = Mathf::Clamp01(0.5f + (lp.y - rp.y) * 25.0f);
    // Level feet put the pivot midway. With the left foot 2 cm higher, w reaches 1 and the pivot
    // is the right foot.
    pivot_ = Vector3::LerpUnclamped(lp, rp, w);
}

Vector3 AnimationController::DeltaPosition() const {
    // A read inside OnRootMotion tells Evaluate that the component moves the object itself, so the
    // motion is not applied automatically. Reads at other times have no such effect.
    if (inRootHook_) rootRead_ = true;
    return deltaPosition_;
}
Quaternion AnimationController::DeltaRotation() const {
    if (inRootHook_) rootRead_ = true;
    return deltaRotation_;
}
Vector3 AnimationController::Velocity() const {
    if (inRootHook_) rootRead_ = true;
    return velocity_;
}

Vector3 AnimationController::RootPosition() const {
    if (inRootHook_) rootRead_ = true;
    // The place the object reaches if this frame's delta is applied, so it holds as a target only
    // until that has happened.
    return GetTransform().Position() + deltaPosition_;
}
Quaternion AnimationController::RootRotation() const {
    if (inRootHook_) rootRead_ = true;
    return (deltaRotation_ * GetTransform().Rotation()).Normalized();
}

void AnimationController::Evaluate(float dt) {
    if (!setup) return;
    // Also picks up a setup that was replaced or changed since the last frame, which starts the
    // states afresh.
    if (!Ready()) Rebuild();
    if (!Ready()) return;
    rig_ = Rig();
    const AnimCompiled& c = built_->Compiled();
    float sdt = std::max(0.0f, dt) * speed;

    // 1-2: transitions, then time.
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        LayerRun& r = layers_[l];
        const auto& L = c.layers[l];
        // Transitions are tested only outside a fade. A trigger set during one waits for its end;
        // Play and CrossFade can still cut in.
        if (r.next < 0) {
            bool fired = false;
            // Transitions from any state go before the state's own, and in both lists the first
            // that holds wins.
            for (const auto& t : L.anyTransitions) {
                // Without this, a condition that stays true would restart the state again and
                // again.
                if (t.to == r.state && !t.canTransitionToSelf) continue;
                if (ConditionsHold(t, r)) {
                    StartTransition(l, t);
                    fired = true;
                    break;
                }
            }
            if (!fired)
                for (const auto& t : L.stateTransitions[r.state])
                    if (ConditionsHold(t, r)) {
                        StartTransition(l, t);
                        break;
                    }
        }
        // Both sides of a fade keep moving, so both can fire their events.
        Advance(l, r.state, r.time, sdt);
        if (r.next >= 0) {
            Advance(l, r.next, r.nextTime, sdt);
            r.fade += sdt;
            if (r.fade >= r.fadeDuration) {
                // The new state carries on from the time it reached during the fade instead of
                // starting over.
                r.state = r.next;
                r.time = r.nextTime;
                r.next = -1;
            }
        }
    }

    // 3: the pose.
    Pose final, layerPose, other;
    Vector3 rootVel;
    float turn = 0;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        const LayerRun& r = layers_[l];
        const auto& L = c.layers[l];
        Vector3 rv, rv2;
        float tr = 0, tr2 = 0;
        SampleState(L.states[r.state], r.time, layerPose, rv, tr);
        if (r.next >= 0) {
            float w = r.fadeDuration > 0 ? Mathf::Clamp01(r.fade / r.fadeDuration) : 1.0f;
            SampleState(L.states[r.next], r.nextTime, other, rv2, tr2);
            layerPose.BlendTowards(other, w);
            rv = Vector3::LerpUnclamped(rv, rv2, w);
            tr = tr + (tr2 - tr) * w;
        }
        // The first layer is the base: it supplies the whole pose and is the sole source of root
        // motion.
        if (l == 0) {
            final = layerPose;
            rootVel = rv;
            turn = tr;
            continue;
        }
        for (int b = 0; b < kHumanBoneCount; ++b) {
            // The layer's weight times the bone's own: 0.5 times 1 moves the bone half of the way.
            // Bones outside the mask keep what the layers below gave them.
            float w = r.weight * layerPose.weight[b];
            if (!L.mask[b] || w <= 0) continue;
            // An additive layer turns the bone further by a share of its rotation, while the other
            // kind pulls the bone towards its own.
            if (L.additive) {
                final.rotation[b] =
                    (final.rotation[b] * NLerp(Quaternion::identity(), layerPose.rotation[b], w)).Normalized();
            } else {
                final.rotation[b] = NLerp(final.rotation[b], layerPose.rotation[b], w);
            }
            final.weight[b] = std::max(final.weight[b], w);
        }
        if (L.mask[0] && layerPose.hipsWeight > 0 && !L.additive)
            final.hipsOffset = Vector3::LerpUnclamped(final.hipsOffset, layerPose.hipsOffset,
                                                      r.weight * layerPose.hipsWeight);
    }
    ApplyPose(final);

    float scale = rig_ ? rig_->height / kReferenceHeight : 1.0f;
    Transform& me = GetTransform();
    if (dt > 0) {
        // Root velocity is in the object's own axes, so it is turned into world space. At a height
        // of 0.9, a clip speed of 2 and a dt of 0.02, the step is 0.02.
        deltaPosition_ = me.Rotation() * (rootVel * (scale * dt));
        deltaRotation_ = Quaternion::AngleAxis(turn * dt, Vector3::up());
        velocity_ = deltaPosition_ / dt;
    } else {
        // A step without time reports no motion, and the division by dt is avoided.
        deltaPosition_ = velocity_ = {};
        deltaRotation_ = Quaternion::identity();
    }
    // Needs the feet as ApplyPose just placed them.
    UpdatePivot();

    // 4: root motion.
    SceneObject& owner = Owner();
    rootRead_ = rootClaimed_ = false;
    inRootHook_ = true;
    // The hooks run before the object is moved, and even when applyRootMotion is off, so a
    // component can apply the motion in its own way.
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        Component* comp = owner.ComponentAt(i);
        if (comp != this && comp->IsActiveAndEnabled()) comp->OnRootMotion();
    }
    inRootHook_ = false;
    // Applied here only if no hook read or claimed the motion; otherwise the object could move
    // twice.
    if (applyRootMotion && !rootRead_ && !rootClaimed_ && dt > 0) {
        me.SetPositionAndRotation(me.Position() + deltaPosition_, deltaRotation_ * me.Rotation());
    }

    // 5: the pose pass, then IK.
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        // Called once for each layer that asks for it, after the pose has been written, so changes
        // to bones made here are not overwritten in this frame.
        if (!c.layers[l].posePass) continue;
        for (int i = 0; i < owner.ComponentCount(); ++i) {
            Component* comp = owner.ComponentAt(i);
            if (comp != this && comp->IsActiveAndEnabled()) comp->OnPosePass(l);
        }
    }
    // Comes last, because the goals may be set in the pose pass and root motion has already moved
    // the body; solved earlier, hands and feet would be carried off their targets.
    SolveIK();
}
