/*
 * Pairs six component classes with the names the type registry knows them by; each string matches
 * its class name, and the last two classes come from the touch folder, not the camera one.
 */
#include "CameraTypes.h"

#include "CameraShake.h"
#include "FakePointerTouch.h"
#include "ThirdPersonOrbitCam.h"
#include "TouchDeltaInput.h"
#include "platform/scene/Types.h"
#include "player/touch/TouchControls.h"
#include "player/touch/VirtualButton.h"

void RegisterCameraTypes() {
    Types::RegisterComponent<ThirdPersonOrbitCam>("ThirdPersonOrbitCam");
    Types::RegisterComponent<TouchDeltaInput>("TouchDeltaInput");
    Types::RegisterComponent<FakePointerTouch>("FakePointerTouch");
    Types::RegisterComponent<CameraShake>("CameraShake");
    Types::RegisterComponent<VirtualButton>("VirtualButton");
    Types::RegisterComponent<TouchControls>("TouchControls");
}
