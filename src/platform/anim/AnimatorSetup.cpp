/*
 * Turns a set-up's text definitions into the indexed form that a controller runs. The VisitFields
 * methods tie each definition's members to their JSON keys, and Compile then checks the
 * definitions and swaps names for indices and clip pointers. It works in order of dependence:
 * parameters first, then each layer's states, then that layer's transitions, since each step looks
 * up what the earlier ones stored. OnLoaded and FromJson both end in Compile and differ in how
 * they report a failure: the first throws, the second returns null with a message.
 */
#include "platform/anim/AnimatorSetup.h"

#include <nlohmann/json.hpp>

#include "platform/scene/Assets.h"
#include "platform/scene/Fields.h"
#include "platform/scene/JsonFields.h"

// 32-bit FNV-1a over the bytes of the name, so it is case-sensitive. The result is often negative
// as an int (the empty name gives -2128831035), so the sign of an id says nothing about whether it
// exists.
int AnimNameHash(std::string_view name) {
    // Unsigned, because the multiplication relies on wrapping round; signed overflow would be
    // undefined.
    uint32_t h = 2166136261u;
    // Read as unsigned char so that bytes above 127 hash alike whether or not plain char is signed
    // on the platform.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// The quoted keys here and in the methods below are the asset format: renaming one breaks existing
// files, while the member behind it can be renamed freely. Kinds, modes and blending stay plain
// text until Compile checks them.
void AnimParameterDef::VisitFields(FieldVisitor& v) {
    v("name", name);
    v("kind", kind);
    v("value", value);
}
void AnimMotionDef::VisitFields(FieldVisitor& v) {
    v("clip", clip);
    v("x", x);
    v("y", y);
}
void AnimEventDef::VisitFields(FieldVisitor& v) {
    v("time", time);
    v("function", function);
}
void AnimStateDef::VisitFields(FieldVisitor& v) {
    v("name", name);
    v("clip", clip);
    v("blendX", blendX);
    v("blendY", blendY);
    v("motions", motions);
    v("speed", speed);
    v("speedParameter", speedParameter);
    v("events", events);
}
void AnimConditionDef::VisitFields(FieldVisitor& v) {
    v("parameter", parameter);
    v("mode", mode);
    v("threshold", threshold);
}
void AnimTransitionDef::VisitFields(FieldVisitor& v) {
    v("from", from);
    v("to", to);
    v("conditions", conditions);
    v("hasExitTime", hasExitTime);
    v("exitTime", exitTime);
    v("duration", duration);
    v("canTransitionToSelf", canTransitionToSelf);
}
void AnimLayerDef::VisitFields(FieldVisitor& v) {
    v("name", name);
    v("weight", weight);
    v("blending", blending);
    v("mask", mask);
    v("posePass", posePass);
    v("defaultState", defaultState);
    v("states", states);
    v("transitions", transitions);
}
void AnimatorSetup::VisitFields(FieldVisitor& v) {
    v("parameters", parameters);
    v("layers", layers);
}

namespace {
// Carries a message out of nested helpers and lambdas to the one catch in Compile, which turns it
// into a false return.
struct Fail {
    std::string message;
};

AnimParamKind KindOf(const std::string& k, const std::string& where) {
    if (k == "float") return AnimParamKind::Float;
    if (k == "int") return AnimParamKind::Int;
    if (k == "bool") return AnimParamKind::Bool;
    if (k == "trigger") return AnimParamKind::Trigger;
    throw Fail{where + ": unknown parameter kind \"" + k + "\" (float, int, bool or trigger)"};
}

// Reads the mode and checks it against the parameter's kind. "equals" on a float is refused, as is
// "greater" on a bool, while "true" and "false" are accepted for triggers as well as bools.
AnimConditionMode ModeOf(const std::string& m, AnimParamKind kind, const std::string& where) {
    using M = AnimConditionMode;
    M mode;
    if (m == "greater") mode = M::Greater;
    else if (m == "less") mode = M::Less;
    else if (m == "equals") mode = M::Equals;
    else if (m == "notEqual") mode = M::NotEqual;
    else if (m == "true") mode = M::True;
    else if (m == "false") mode = M::False;
    else if (m == "trigger") mode = M::Trigger;
    else throw Fail{where + ": unknown condition mode \"" + m + "\""};
    bool numeric = kind == AnimParamKind::Float || kind == AnimParamKind::Int;
    bool ok = (mode == M::Greater || mode == M::Less) ? numeric
              : (mode == M::Equals || mode == M::NotEqual) ? kind == AnimParamKind::Int
              : (mode == M::Trigger) ? kind == AnimParamKind::Trigger
                                     : (kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger);
    if (!ok) throw Fail{where + ": mode \"" + m + "\" does not suit the parameter's kind"};
    return mode;
}
}  // namespace

// Builds everything in the local c and stores it only at the end, so a failed call leaves the
// earlier compiled form and version as they were. `error` is written only on failure.
bool AnimatorSetup::Compile(std::string& error) {
    AnimCompiled c;
    try {
        // Gives the position in c.params, not the hashed id. It can find only parameters already
        // added, so the loop below must finish before any layer is read.
        auto paramIndex = [&](const std::string& name, const std::string& where) {
            for (size_t i = 0; i < c.params.size(); ++i)
                if (c.params[i].name == name) return static_cast<int>(i);
            throw Fail{where + ": no parameter \"" + name + "\""};
        };
        for (size_t i = 0; i < parameters.size(); ++i) {
            const auto& p = parameters[i];
            std::string where = "/parameters/" + std::to_string(i);
            if (p.name.empty()) throw Fail{where + ": a parameter needs a name"};
            for (auto& q : c.params)
                if (q.name == p.name) throw Fail{where + ": parameter \"" + p.name + "\" is listed twice"};
            c.params.push_back({p.name, AnimNameHash(p.name), KindOf(p.kind, where), p.value});
        }
        if (layers.empty()) throw Fail{"/layers: a set-up needs at least one layer"};
        for (size_t li = 0; li < layers.size(); ++li) {
            const auto& ld = layers[li];
            std::string lw = "/layers/" + std::to_string(li);
            AnimCompiled::Layer L;
            L.name = ld.name.empty() ? "Layer " + std::to_string(li) : ld.name;
            L.weight = ld.weight;
            if (ld.blending != "override" && ld.blending != "additive")
                throw Fail{lw + "/blending: \"" + ld.blending + "\" is neither override nor additive"};
            L.additive = ld.blending == "additive";
            // An empty mask starts with every bone on; otherwise all start off and the loop turns
            // on the listed ones.
            L.mask.fill(ld.mask.empty());
            for (size_t m = 0; m < ld.mask.size(); ++m) {
                auto b = HumanBoneFromName(ld.mask[m]);
                if (!b) throw Fail{lw + "/mask/" + std::to_string(m) + ": no bone \"" + ld.mask[m] + "\""};
                L.mask[static_cast<int>(*b)] = true;
            }
            L.posePass = ld.posePass;
            if (ld.states.empty()) throw Fail{lw + "/states: a layer needs at least one state"};
            for (size_t si = 0; si < ld.states.size(); ++si) {
                const auto& sd = ld.states[si];
                std::string sw = lw + "/states/" + std::to_string(si);
                if (sd.name.empty()) throw Fail{sw + ": a state needs a name"};
                for (auto& s : L.states)
                    if (s.name == sd.name) throw Fail{sw + ": state \"" + sd.name + "\" is listed twice"};
                AnimCompiled::State S;
                S.name = sd.name;
                S.nameHash = AnimNameHash(sd.name);
                S.speed = sd.speed;
                auto clipOf = [&](const std::string& name, const std::string& where) {
                    const ProceduralClip* clip = FindClip(name);
                    if (!clip) throw Fail{where + ": no clip \"" + name + "\""};
                    return clip;
                };
                // A clip takes precedence: when it is set, motions and blend parameters are not
                // looked at and both blend indices stay -1.
                if (!sd.clip.empty()) {
                    S.motions.push_back({clipOf(sd.clip, sw + "/clip"), 0, 0});
                } else {
                    if (sd.motions.empty()) throw Fail{sw + ": a state needs a clip or motions"};
                    // A single motion has nothing to blend with, so it may go without a parameter.
                    if (sd.blendX.empty() && sd.motions.size() > 1)
                        throw Fail{sw + "/blendX: a blend needs the parameter it blends by"};
                    for (size_t mi = 0; mi < sd.motions.size(); ++mi) {
                        const auto& md = sd.motions[mi];
                        S.motions.push_back(
                            {clipOf(md.clip, sw + "/motions/" + std::to_string(mi) + "/clip"), md.x, md.y});
                    }
                    if (!sd.blendX.empty()) S.blendX = paramIndex(sd.blendX, sw + "/blendX");
                    if (!sd.blendY.empty()) S.blendY = paramIndex(sd.blendY, sw + "/blendY");
                    // A 1D blend works between neighbouring thresholds, so motions listed at x
                    // 1.5, 0, 4 are stored as 0, 1.5, 4; equal x values keep their listed order.
                    // With blendY there is no single axis to sort by, so the order stays as
                    // written.
                    if (S.blendY < 0)
                        std::stable_sort(S.motions.begin(), S.motions.end(),
                                         [](auto& a, auto& b) { return a.x < b.x; });
                }
                // Taken after the sort, so in a 1D blend the motion with the lowest x decides for
                // the whole state. Both branches above leave at least one motion, so front()
                // exists.
                S.loop = S.motions.front().clip->loop;
                if (!sd.speedParameter.empty()) S.speedParam = paramIndex(sd.speedParameter, sw + "/speedParameter");
                for (auto& e : sd.events) S.events.push_back({e.time, e.function});
                L.states.push_back(std::move(S));
            }
            // Defined after the state loop so that a default state or transition can name any
            // state of the layer, whatever the listing order.
            auto stateIndex = [&](const std::string& name, const std::string& where) {
                for (size_t i = 0; i < L.states.size(); ++i)
                    if (L.states[i].name == name) return static_cast<int>(i);
                throw Fail{where + ": no state \"" + name + "\" in layer " + L.name};
            };
            L.defaultState = ld.defaultState.empty() ? 0 : stateIndex(ld.defaultState, lw + "/defaultState");
            // One list per state, empty ones included, so that T.from can index it directly below.
            L.stateTransitions.resize(L.states.size());
            for (size_t ti = 0; ti < ld.transitions.size(); ++ti) {
                const auto& td = ld.transitions[ti];
                std::string tw = lw + "/transitions/" + std::to_string(ti);
                AnimCompiled::Transition T;
                T.from = td.from == "Any" ? -1 : stateIndex(td.from, tw + "/from");
                T.to = stateIndex(td.to, tw + "/to");
                T.hasExitTime = td.hasExitTime;
                T.exitTime = td.exitTime;
                // A negative duration such as -0.2 becomes 0, an immediate change.
                T.duration = std::max(0.0f, td.duration);
                T.canTransitionToSelf = td.canTransitionToSelf;
                for (size_t ci = 0; ci < td.conditions.size(); ++ci) {
                    const auto& cd = td.conditions[ci];
                    std::string cw = tw + "/conditions/" + std::to_string(ci);
                    int p = paramIndex(cd.parameter, cw + "/parameter");
                    T.conditions.push_back({p, ModeOf(cd.mode, c.params[p].kind, cw + "/mode"), cd.threshold});
                }
                // With neither a condition nor an exit time, nothing would hold the transition
                // back.
                if (T.conditions.empty() && !T.hasExitTime)
                    throw Fail{tw + ": a transition without conditions needs an exit time"};
                // Appending keeps the listed order within each list, and that order is the
                // priority, since the first transition that holds is taken.
                if (T.from < 0) {
                    L.anyTransitions.push_back(std::move(T));
                } else {
                    L.stateTransitions[T.from].push_back(std::move(T));
                }
            }
            c.layers.push_back(std::move(L));
        }
    } catch (const Fail& f) {
        error = f.message;
        return false;
    }
    // Reached only when every check has passed. This replaces the old layers and states, so
    // pointers into them end here; the version bump tells controllers to rebuild.
    compiled_ = std::move(c);
    ++version_;
    return true;
}

void AnimatorSetup::OnLoaded() {
    std::string error;
    // The store puts the file's name in front.
    if (!Compile(error)) throw ContentError{error};
}

// The caller owns the result. Read errors and Compile errors both come back as null with `error`
// set; Compile is called directly instead of OnLoaded, which would throw.
std::unique_ptr<AnimatorSetup> AnimatorSetup::FromJson(const nlohmann::json& j, std::string& error) {
    auto s = std::make_unique<AnimatorSetup>();
    try {
        JsonReadContext ctx;
        ctx.file = "set-up";
        ReadFields(j, "", [&](FieldVisitor& v) { s->VisitFields(v); }, ctx, {"type"});
    } catch (const ContentError& e) {
        error = e.message;
        return nullptr;
    }
    if (!s->Compile(error)) return nullptr;
    return s;
}
