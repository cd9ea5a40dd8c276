// Enable and disable hooks that keep the live lists of render components.
#include "RenderRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/LineStrip.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"

// The destructor removes again because a component may be destroyed without OnDisable having run,
// and a pointer left in the list would dangle. Removing one that is already gone changes nothing.
#define SANDBOX_LIVE_LIST(T)                                   \
    void T::OnEnable() { RenderRegistry::Add<T>(this); }       \
    void T::OnDisable() { RenderRegistry::Remove<T>(this); }   \
    T::~T() { RenderRegistry::Remove<T>(this); }

// Camera writes its hooks out instead of using the macro, since its destructor has a second step.
// Enabling twice still leaves one entry, as Add looks for the pointer first.
void Camera::OnEnable() { RenderRegistry::Add<Camera>(this); }
void Camera::OnDisable() { RenderRegistry::Remove<Camera>(this); }
// A destroyed camera's kept plan goes with it.
Camera::~Camera() {
    // Get() is null when no engine or render module is running, and then there is no plan to drop.
    RenderRegistry::Remove<Camera>(this);
    if (RenderModule* m = RenderModule::Get()) m->ForgetCamera(*this);
}
SANDBOX_LIVE_LIST(Light)
const std::vector<Light*>& Light::Enabled() { return RenderRegistry::Live<Light>(); }
SANDBOX_LIVE_LIST(LineStrip)
SANDBOX_LIVE_LIST(Outline)
SANDBOX_LIVE_LIST(ParticleEffect)
SANDBOX_LIVE_LIST(Renderer)

void LightningBolt::OnDisable() { RenderRegistry::Remove<LightningBolt>(this); }
LightningBolt::~LightningBolt() { RenderRegistry::Remove<LightningBolt>(this); }
