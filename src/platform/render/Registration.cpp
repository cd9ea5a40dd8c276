// Enable and disable hooks that keep the live lists of render components.
#include "RenderRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/LineStrip.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

#define SANDBOX_LIVE_LIST(T)                                   \
    void T::OnEnable() { RenderRegistry::Add<T>(this); }       \
    void T::OnDisable() { RenderRegistry::Remove<T>(this); }   \
    T::~T() { RenderRegistry::Remove<T>(this); }

SANDBOX_LIVE_LIST(Camera)
SANDBOX_LIVE_LIST(Light)
SANDBOX_LIVE_LIST(LineStrip)
SANDBOX_LIVE_LIST(Outline)
SANDBOX_LIVE_LIST(ParticleEffect)
SANDBOX_LIVE_LIST(Renderer)

void LightningBolt::OnDisable() { RenderRegistry::Remove<LightningBolt>(this); }
LightningBolt::~LightningBolt() { RenderRegistry::Remove<LightningBolt>(this); }
