/*
 * Picks cameras in depth order and converts between world space and pixel space for a camera. The
 * view and projection matrices, the picking rays and the world-to-screen mapping are each computed
 * on call from the transform and lens fields, with nothing cached here. The pixel size comes from
 * the target texture if set, otherwise the screen, and feeds the aspect ratio and both pixel
 * conversions.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>

#include "RenderRegistry.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Screen.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

// Returns the first tagged camera in AllCameras order, so the lowest depth wins among several.
// With no tagged camera it falls back to the lowest depth overall, and to null when there are
// none.
Camera* Camera::Main() {
    auto cams = AllCameras();
    for (Camera* c : cams)
        if (c->Owner().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out = RenderRegistry::Live<Camera>();
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        // Equal depths fall back to the instance id, so the order doesn't depend on how the
        // registry lists them.
        return a->InstanceId() < b->InstanceId();
    });
    return out;
}

int Camera::PixelWidth() const { return targetTexture ? targetTexture->Width() : Screen::Width(); }
int Camera::PixelHeight() const { return targetTexture ? targetTexture->Height() : Screen::Height(); }
// The floor of 1 avoids dividing by a zero height.
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight())); }

Matrix4x4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Our camera looks along +z; the clip-space convention looks down -z.
    return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t.Position(), t.Rotation(), {1, 1, 1}).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    float a = Aspect();
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vector3 pixel) const {
    const Transform& t = GetTransform();
    // Maps pixels to -1..1: at width 800, pixel 0 gives -1, 400 gives 0 and 800 gives 1.
    float nx = 2.0f * pixel.x / std::max(1, PixelWidth()) - 1.0f;
    float ny = 2.0f * pixel.y / std::max(1, PixelHeight()) - 1.0f;
    float a = Aspect();
    if (orthographic) {
        Vector3 local{nx * orthographicSize * a, ny * orthographicSize, nearClipPlane};
        return Ray(t.Position() + t.Rotation() * local, t.Forward());
    }
    float h = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Local z stays 1, so scaling by nearClipPlane below starts the ray exactly on the near plane.
    Vector3 dir = t.Rotation() * Vector3{nx * h * a, ny * h, 1.0f};
    return Ray(t.Position() + dir * nearClipPlane, dir);
}

Ray Camera::ScreenCentreRay() const {
    return ScreenPointToRay({static_cast<float>(PixelWidth() / 2), static_cast<float>(PixelHeight() / 2), 0});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    Vector3 local = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
    float a = Aspect();
    float nx, ny;
    if (orthographic) {
        nx = local.x / (orthographicSize * a);
        ny = local.y / orthographicSize;
    } else {
        float h = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        // Keeps the divide finite at the camera plane. Points behind keep their negative z, which
        // mirrors x and y, so callers must check the sign of the returned z.
        float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
        nx = local.x / (z * h * a);
        ny = local.y / (z * h);
    }
    return {(nx * 0.5f + 0.5f) * PixelWidth(), (ny * 0.5f + 0.5f) * PixelHeight(), local.z};
}

void Camera::Render() {
    // Does nothing when there is no render module.
    if (RenderModule* m = RenderModule::Get()) m->RenderCamera(*this);
}

void Camera::VisitFields(FieldVisitor& v) {
    // The visitor sees these strings, not the member names, so renaming a member leaves its key
    // unchanged.
    v("orthographic", orthographic);
    v("fieldOfView", fieldOfView);
    v("orthographicSize", orthographicSize);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("cullingMask", cullingMask);
    v("depth", depth);
    v("useOcclusionCulling", useOcclusionCulling);
}
