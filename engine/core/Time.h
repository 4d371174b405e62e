#pragma once
// Frame time of the current world. Tests drive the clock by stepping the world with
// chosen deltas; the game steps it with the real clock.
namespace engine {

struct TimeState {
    float time = 0.0f;               // scaled seconds since start
    double timeAsDouble = 0.0;
    float deltaTime = 0.0f;          // scaled delta of this frame (the fixed delta inside fixed steps)
    float unscaledTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0.0f;
    float fixedUnscaledTime = 0.0f;
    float maximumDeltaTime = 0.3333333f;
    float timeScale = 1.0f;
    double realtimeSinceStartup = 0.0;
    int frameCount = 0;
    bool inFixedTimeStep = false;
    float frameDeltaTime = 0.0f;     // scaled delta of the frame, kept while inside fixed steps
};

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float value);
    static float fixedTime();
    static float fixedUnscaledTime();
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float value);
    static float timeScale();
    static void SetTimeScale(float value);
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int frameCount();
    static bool inFixedTimeStep();
};

} // namespace engine
