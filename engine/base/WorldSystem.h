#pragma once
// Engine modules (input, physics, networking, rendering, audio) plug into a world's
// frame as systems. Each hook runs at its fixed place in the frame, systems in
// ascending `order`.
namespace engine {

class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // After the clock advanced, before anything else (input devices update here).
    virtual void EarlyUpdate() {}
    // Each fixed step, after the behaviours' FixedUpdate (physics simulates and reports contacts).
    virtual void FixedStep() {}
    // After the fixed steps (the network runner receives and runs its ticks).
    virtual void NetworkUpdate() {}
    // After the updates and their routines, before LateUpdate (animators evaluate here,
    // so late updates see this frame's pose).
    virtual void PostUpdate() {}
    // After LateUpdate (render and change hooks).
    virtual void PostLateUpdate() {}
    // Drawing, in the window build.
    virtual void Draw() {}
    // After end-of-frame routines, before destroyed objects go.
    virtual void EndOfFrame() {}
    // When the world shuts down, before its objects are destroyed.
    virtual void Shutdown() {}

    int order = 0;
};

} // namespace engine
