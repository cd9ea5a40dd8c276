#pragma once
// Registers the orbit camera, the touch look, the camera shake and the
// on-screen touch controls with the type registry.
void RegisterCameraTypes();
