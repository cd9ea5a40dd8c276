#pragma once
// A subsystem plugged into the engine's frame (physics, navigation,
// animation, rendering, input, audio). Each phase is called in the order the
// modules were added; the default of every phase does nothing.
class Scene;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual const char* ModuleName() const = 0;
    // Phase 1: read devices, queue input and pointer events.
    virtual void PollInput() {}
    // Phase 3, once per physics step, after every component's PhysicsTick:
    // advance the simulation by `step` seconds and deliver its events.
    virtual void PhysicsStep(float /*step*/) {}
    // Phase 6: animation and posing; `dt` is the scaled frame time.
    virtual void Animate(float /*dt*/) {}
    // Phase 8: draw the frame.
    virtual void Render() {}
    // Phase 9, after destroyed objects are gone.
    virtual void EndFrame() {}
    // After a scene's objects were created and activated.
    virtual void SceneLoaded(Scene&) {}
    // Before a scene's objects are destroyed for a scene change.
    virtual void SceneUnloading(Scene&) {}
};
