/*
 * Looks over the scene after a frame for objects with broken numbers or in places they should not
 * have reached. SoakWatch::EndFrame drives it: it measures the level when no measurement is held,
 * has SoakChecks walk both the active scene and the persistent root, and stores what comes back.
 * The measured extent is reused from frame to frame until a scene load clears it. Ids of objects
 * already reported are passed back into the walk, so one broken object does not hide the others on
 * later frames.
 */
#include "game/soak/SoakChecks.h"

#include <cmath>
#include <cstdio>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/scene/Engine.h"
#include "spawner/ObjectSpawner.h"

namespace {
// Walks up to the root and puts each parent's name in front: Spine under Hips under Rifleman gives
// "Rifleman/Hips/Spine".
std::string Path(const SceneObject& o) {
    std::string path = o.name;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// Size 1 means only the bracket is there, so the first value gets no comma: "(nan, 1.2, 3)".
std::string Numbers(std::initializer_list<float> values) {
    std::string s = "(";
    char buf[32];
    for (float v : values) {
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        s += (s.size() > 1 ? ", " : "") + std::string(buf);
    }
    return s + ")";
}

bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// A body of the level itself: a collider on an object with no body of its
// own or above it.
bool IsStatic(const Collider& c) { return !c.Owner().GetComponentInParent<PhysicsBody>(); }
}  // namespace

// Joins the world boxes of the static colliders into one. With none found, known stays false,
// which turns the floor check off and makes SoakWatch measure again next frame.
LevelExtent SoakChecks::MeasureLevel(Engine& engine) {
    LevelExtent level;
    for (Collider* c : engine.FindObjectsOfType<Collider>()) {
        if (!c->Enabled() || c->IsTrigger() || !IsStatic(*c) || c->Owner().IsDestroying()) continue;
        Bounds b = c->WorldBounds();
        // One non-finite box would spoil the joined bounds and with them every later floor
        // comparison.
        if (!b.center.IsFinite() || !b.extents.IsFinite()) continue;
        // The first box replaces the default one, which is not scenery and must not widen the
        // extent.
        if (!level.known) level.statics = b;
        else level.statics.Encapsulate(b);
        level.known = true;
    }
    // The settings enabled last rule, as the physics world takes them.
    for (PhysicsSettings* s : engine.FindObjectsOfType<PhysicsSettings>()) {
        if (!s->Enabled()) continue;
        level.killHeight = s->KillHeight();
        level.hasKillHeight = true;
    }
    return level;
}

// The order matters: comparisons with NaN are false, so a non-finite position would slip past the
// height checks if it were not caught first. Only the first problem of the object is returned.
std::optional<SoakViolation> SoakChecks::CheckObject(SceneObject& o, const LevelExtent& level,
                                                    const std::set<int>* skip) {
    if (skip && skip->count(o.InstanceId())) return std::nullopt;
    auto fail = [&](std::string what) {
        // Being part of the preview copy only adds a note to the message; the object is still
        // reported. The frame stays 0 here and is filled in by Check.
        const SceneObject* preview = ObjectSpawner::Instance ? ObjectSpawner::Instance->previewObject.Get() : nullptr;
        for (const SceneObject* p = &o; p && preview; p = p->Parent())
            if (p == preview) what += " (it is the spawner's preview copy)";
        return SoakViolation{0, Path(o), o.InstanceId(), std::move(what)};
    };
    const Transform& t = o.GetTransform();
    Vector3 p = t.Position();
    if (!p.IsFinite()) return fail("position is not finite " + Numbers({p.x, p.y, p.z}));
    Quaternion r = t.Rotation();
    if (!Finite(r)) return fail("rotation is not finite " + Numbers({r.x, r.y, r.z, r.w}));
    Vector3 s = t.LocalScale();
    if (!s.IsFinite()) return fail("scale is not finite " + Numbers({s.x, s.y, s.z}));
    PhysicsBody* body = o.GetComponent<PhysicsBody>();
    if (body) {
        Vector3 v = body->Velocity();
        if (!v.IsFinite()) return fail("velocity is not finite " + Numbers({v.x, v.y, v.z}));
        Vector3 w = body->AngularVelocity();
        if (!w.IsFinite()) return fail("angular velocity is not finite " + Numbers({w.x, w.y, w.z}));
    }
    if (o.IsDestroying()) return std::nullopt;  // on its way out: where it is does not matter
    // With a kill height of -50 and the 1 m margin, a dynamic body at -50.5 passes and one at
    // -51.5 is reported.
    if (level.hasKillHeight && p.y < level.killHeight - kFloorMargin && body && !body->IsKinematic())
        return fail("is " + std::to_string(level.killHeight - p.y) + " m below the kill height (y = " +
                    std::to_string(p.y) + ") and was not removed");
    if (body && level.known && p.y < level.statics.min().y - kFloorMargin) {
        // Under the floor: sunk through it when scenery lies straight above.
        Vector3 top{p.x, level.statics.max().y + 1.0f, p.z};
        // The ray starts 1 m above the highest scenery and ends at the body's height: for statics
        // from -2 to 10 and a body at -5 it runs 16 m down from 11. Hits that belong to a body are
        // passed over; with no static hit the body is outside the footprint and is no violation.
        for (const RaycastHit& hit : Physics::RaycastAll(top, Vector3::down(), top.y - p.y))
            if (!hit.body)
                return fail("fell through the floor: y = " + std::to_string(p.y) + " under \"" +
                            (hit.Object() ? Path(*hit.Object()) : std::string("?")) +
                            "\" (the level's floor is at y = " + std::to_string(level.statics.min().y) + ")");
    }
    return std::nullopt;
}

std::optional<SoakViolation> SoakChecks::Check(Engine& engine, const LevelExtent& level, const std::set<int>* skip) {
    objects_ = 0;
    std::optional<SoakViolation> found;
    for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentRoot()})
        for (int i = 0; i < scene->RootCount(); ++i)
            scene->Root(i)->ForEachInHierarchy([&](SceneObject& o) {
                ++objects_;
                // After the first problem the walk goes on without checking, so that the object
                // count stays complete.
                if (!found) found = CheckObject(o, level, skip);
            });
    if (found) found->frame = engine.FrameCount();
    return found;
}

void SoakWatch::EndFrame() {
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    if (!level_.known) level_ = SoakChecks::MeasureLevel(*engine);
    // At most one violation is added per frame; a second broken object is found on a later frame,
    // once the first one's id is skipped.
    std::optional<SoakViolation> v = checks_.Check(*engine, level_, &reported_);
    if (v && violations_.size() < kMaxViolations) {
        reported_.insert(v->id);
        violations_.push_back(std::move(*v));
    }
    peak_ = std::max(peak_, checks_.Objects());
    // A negative limit turns this off. This frame's check has already been made, so the last frame
    // is covered too.
    if (frameLimit_ >= 0 && engine->FrameCount() >= frameLimit_) {
        limitReached_ = true;
        engine->RequestQuit();
    }
}
