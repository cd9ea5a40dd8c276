#pragma once
// Game and real clocks of the running engine. Game time is scaled by the
// time scale; inside a physics tick the frame time reads as the step length.
#include <cstdint>

class Time {
public:
    static float DeltaTime();          // scaled frame time (the step inside a physics tick)
    static float UnscaledDeltaTime();  // frame time before scaling
    static float FixedDeltaTime();     // physics step, 0.02 s
    static float GameTime();           // scaled seconds since start-up
    static float FixedTime();          // game time of the current physics step
    static float RealTime();           // unscaled seconds since start-up
    static float TimeSinceLevelLoad(); // scaled seconds since the active scene loaded
    static float TimeScale();
    // 0 stops game time and physics; negative values are refused.
    static void SetTimeScale(float scale);
    static int64_t FrameCount();
    static bool InPhysicsTick();
};
