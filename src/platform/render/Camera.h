#pragma once
// A camera: looks along its object's +z with +y up (world y up, +x right).
// Perspective or orthographic; draws the layers of its culling mask into the
// screen or into `targetTexture`. Cameras draw each frame in order of
// `depth` (lower first); a camera with a target draws into it every frame
// while enabled, and Render() draws one on demand (icon rendering).
//
// Screen points are pixels with the origin at the bottom-left corner of the
// camera's picture (the screen, or the target), y up, z the distance along
// the camera's forward axis.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class RenderTarget;

enum class CameraClear { SolidColor = 0, DepthOnly = 1, Nothing = 2 };

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the visible height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    LayerMask cullingMask = LayerMask::Everything();
    float depth = 0;
    bool useOcclusionCulling = true;  // accepted for content; nothing is occluded
    // Not owned; null draws to the screen.
    RenderTarget* targetTexture = nullptr;

    // The enabled camera on an active object tagged "MainCamera", else the
    // first enabled camera; null when there is none.
    static Camera* Main();
    // Every enabled camera on an active object, by depth (ties in creation order).
    static std::vector<Camera*> AllCameras();

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // World to camera space in the renderer's convention (looking down -z).
    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // The ray from the camera through a screen pixel (z ignored). For an
    // orthographic camera rays are parallel and start on the near plane.
    Ray ScreenPointToRay(Vector3 pixel) const;
    // The ray through pixel (PixelWidth() / 2, PixelHeight() / 2), integer halves.
    Ray ScreenCentreRay() const;
    // Pixel position of a world point; z is its distance in front of the
    // camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;

    // Draws this camera now into its target (or the screen). Headless runs
    // do nothing.
    void Render();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
    void VisitFields(FieldVisitor& v) override;
};
