// The list of engine modules the application runs, in the order their
// phases run each frame. Module owners: add your module with one line here.
#include <memory>

#include "platform/ads/AdsModule.h"
#include "platform/analytics/AnalyticsModule.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/App.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/log/Log.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

// Called from Run() after the window is open and before the first scene loads. Each
// Register...Types() call stands directly before its module, so the types are known before the
// module is built and before a scene can use them. The sequence of AddModule() calls sets the
// frame order, so moving a line changes when that module runs.
void InstallModules(App& app) {
    app.AddModule(app.Headless() ? std::make_unique<InputModule>() : InputModule::Windowed());
    app.AddModule(std::make_unique<AdsModule>());
    app.AddModule(std::make_unique<AnalyticsModule>());
    RegisterPhysicsTypes();
    app.AddModule(std::make_unique<PhysicsWorld>());
    RegisterAudioTypes();
    // A headless run asks for the silent device, so it does not depend on sound hardware.
    app.AddModule(std::make_unique<AudioSystem>(
        AudioOptions{app.Headless() ? AudioOptions::Device::Silent : AudioOptions::Device::Auto}));
    RegisterUiTypes();
    app.AddModule(std::make_unique<UiSystem>());
    RegisterNavTypes();
    app.AddModule(std::make_unique<NavigationSystem>());
    RegisterAnimTypes();
    app.AddModule(std::make_unique<AnimationSystem>());

    // render (draws last of the frame's phases that draw).
    RegisterRenderTypes();
    if (app.Headless()) {
        app.AddModule(RenderModule::Headless());
    } else {
        std::string error;
        // Failure here does not end the run: the reason is logged and the headless renderer takes
        // the slot, so the engine has a RenderModule either way.
        auto gl = RenderModule::OpenGL(error);
        if (gl) {
            app.AddModule(std::move(gl));
        } else {
            Log::Error("renderer: " + error + "; drawing nothing");
            app.AddModule(RenderModule::Headless());
        }
    }
}
