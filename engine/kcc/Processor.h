#pragma once
// Processors shape a character's movement. The controller finds them on the trigger volumes its
// capsule overlaps and among its own local processors (its environment processor first), and
// asks them, once per tick, in this order:
//   1. volumes: OnExit for those it left (once CanStopProcessing allows), OnEnter for those it
//      entered (once CanStartProcessing allows), OnStay for the others still active;
//   2. the stages, each through every active processor by descending priority: kinematic
//      direction, kinematic velocity, dynamic velocity. A processor may suppress the others of
//      the stage that come after it (the highest priority first, so a top processor takes over).
// A processor stays active while CanStopProcessing says no, even after its volume is left.
// Networked components become processors by implementing IProcessor next to their own base.
namespace engine::kcc {

class CharacterController;
struct CharacterData;

class StageContext {
public:
    StageContext(CharacterController& c, CharacterData& d) : controller(c), data(d) {}
    CharacterController& controller;
    CharacterData& data;
    // The processors after this one skip the stage.
    void SuppressProcessors() { suppressed_ = true; }
    bool suppressed() const { return suppressed_; }

private:
    bool suppressed_ = false;
};

class IProcessor {
public:
    virtual ~IProcessor() = default;
    virtual float GetPriority(CharacterController& controller) { (void)controller; return 0; }
    virtual bool CanStartProcessing(CharacterController& controller) { (void)controller; return true; }
    virtual bool CanStopProcessing(CharacterController& controller) { (void)controller; return true; }
    virtual void OnEnter(CharacterController& controller, CharacterData& data) { (void)controller; (void)data; }
    virtual void OnStay(CharacterController& controller, CharacterData& data) { (void)controller; (void)data; }
    virtual void OnExit(CharacterController& controller, CharacterData& data) { (void)controller; (void)data; }
    virtual void SetKinematicDirection(StageContext& stage) { (void)stage; }
    virtual void SetKinematicVelocity(StageContext& stage) { (void)stage; }
    virtual void SetDynamicVelocity(StageContext& stage) { (void)stage; }
};

} // namespace engine::kcc
