#include "ObjectTool.h"

#include <algorithm>
#include <vector>

#include "ObjectForSpawn.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

bool ObjectTool::toolHand = true;

namespace {
struct ToolContent {
    Material* freezeMaterial = nullptr;
    Template* unfreezeParticle = nullptr;
    const ObjectTool* owner = nullptr;
};

ToolContent& Content() {
    static ToolContent c;
    static const bool reset = ProcessState::AddReset("spawner.toolContent", [] {
        Content() = ToolContent();
        ObjectTool::toolHand = true;
    });
    (void)reset;
    return c;
}
}  // namespace

Material* ObjectTool::GetFreezeMaterial() { return Content().freezeMaterial; }
Template* ObjectTool::GetUnfreezeParticle() { return Content().unfreezeParticle; }

void ObjectTool::VisitFields(FieldVisitor& v) {
    v("obstacleMask", obstacleMask);
    v("camera", camera);
    v("color", color);
    v("freezeMaterial", freezeMaterial);
    v("unfreezeParticle", unfreezeParticle);
}

void ObjectTool::OnCreate() {
    Content() = ToolContent{freezeMaterial.Get(), unfreezeParticle.Get(), this};
}

void ObjectTool::OnDestroy() {
    // Its assets go with the engine that loaded them: no Freeze may reach
    // them through a dead aim.
    if (Content().owner == this) Content() = ToolContent();
}

void ObjectTool::DropAim() {
    if (ObjectForSpawn* o = obj.Get()) o->EnableOutline(false, color);
    obj = nullptr;
}

bool ObjectTool::IsScenery(const RaycastHit& hit) {
    SceneObject* o = hit.Object();
    return !hit.body && !(o && o->GetComponentInParent<ObjectForSpawn>());
}

bool ObjectTool::Sweep(const Ray& ray, RaycastHit& out) const {
    std::vector<RaycastHit> hits = Physics::BoxCastAll(ray.origin, Vector3::one() * kHalfExtent, ray.direction,
                                                       Quaternion::identity(), kReach, obstacleMask);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    const RaycastHit* scenery = nullptr;
    float rests = -1;  // how far along the crosshair's own line it meets scenery (once needed)
    for (const RaycastHit& h : hits) {
        if (!h.Object()) continue;
        if (IsScenery(h)) {
            if (!scenery) scenery = &h;
            continue;
        }
        if (scenery) {
            // Past the scenery the box met first, an object counts only when it
            // stands nearer than where the crosshair's line rests on scenery
            // (the ground beyond it, a wall behind it) and the camera sees the
            // point the box touched: the ground under the sweep does not hide
            // it, a wall between does.
            if (rests < 0) rests = SceneryAlong(ray.origin, ray.direction, kReach + 2 * kHalfExtent);
            const float middle = Vector3::Dot(h.collider->WorldBounds().center - ray.origin, ray.direction);
            if (middle > rests || !InSight(ray.origin, h.point)) continue;
        }
        out = h;
        return true;
    }
    if (!scenery) return false;
    out = *scenery;
    return true;
}

float ObjectTool::SceneryAlong(Vector3 from, Vector3 direction, float length) const {
    for (const RaycastHit& h : Physics::RaycastAll(from, direction, length, obstacleMask))
        if (IsScenery(h)) return h.distance;
    return length;
}

bool ObjectTool::InSight(Vector3 from, Vector3 point) const {
    Vector3 to = point - from;
    const float length = to.Magnitude() - kSightMargin;
    return length <= 0 || SceneryAlong(from, to.Normalized(), length) >= length;
}

void ObjectTool::Tick() {
    if (!toolHand) {
        DropAim();
        return;
    }
    Camera* cam = camera ? camera.Get() : Camera::Main();
    if (!cam) return;
    RaycastHit hit;
    if (!Sweep(cam->ScreenCentreRay(), hit)) {
        DropAim();
        return;
    }
    SceneObject* touched = hit.Object();
    if (!touched || prevObj == touched) return;
    prevObj = touched;
    ObjectForSpawn* c = touched->GetComponentInParent<ObjectForSpawn>();
    ObjectForSpawn* current = obj.Get();
    if (!current && c) {
        obj = c;
        c->EnableOutline(true, color);
    } else if (current && c != current) {
        // Straight from one object to another (or onto scenery): the old one
        // lets go and the new one waits until the aim has touched something else.
        DropAim();
    }
}
