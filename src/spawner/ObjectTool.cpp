#include "ObjectTool.h"

#include "ObjectForSpawn.h"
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

void ObjectTool::Tick() {
    if (!toolHand) {
        DropAim();
        return;
    }
    Camera* cam = camera ? camera.Get() : Camera::Main();
    if (!cam) return;
    Ray ray = cam->ScreenCentreRay();
    RaycastHit hit;
    if (!Physics::BoxCast(ray.origin, Vector3::one() * kHalfExtent, ray.direction, hit, Quaternion::identity(), kReach,
                          obstacleMask)) {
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
