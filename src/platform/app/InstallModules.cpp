// The list of engine modules the application runs, in the order their
// phases run each frame. Module owners: add your module with one line here.
#include <memory>

#include "platform/app/App.h"
#include "platform/log/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"

void InstallModules(App& app) {
    // physics: app.AddModule(...);
    // input:   app.AddModule(...);
    // audio:   app.AddModule(...);
    // ui:      app.AddModule(...);
    // nav:     app.AddModule(...);
    // anim:    app.AddModule(...);

    // render (draws last of the frame's phases that draw).
    RegisterRenderTypes();
    if (app.Headless()) {
        app.AddModule(RenderModule::Headless());
    } else {
        std::string error;
        auto gl = RenderModule::OpenGL(error);
        if (gl) {
            app.AddModule(std::move(gl));
        } else {
            Log::Error("renderer: " + error + "; drawing nothing");
            app.AddModule(RenderModule::Headless());
        }
    }
}
