#pragma once
// Scales the local player's gravity while it is enabled (or from its creation on, with
// applyOnAwake), and gives it back when disabled or destroyed. A map loads before its apes
// spawn: until the local ape is there the scale waits for it.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

namespace Orvane::Player {

class GravityManipulator : public engine::Behaviour {
    ENGINE_COMPONENT(GravityManipulator)
public:
    bool applyOnAwake = false;
    float gravityMultiplier = 0.3f;
    bool HasDisabledGravity() const { return hasDisabledGravity; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Apply();
    void Remove();
    bool hasDisabledGravity = false;
    // Asked for and not yet applied, for want of a local ape.
    bool waitingForApe = false;
};

} // namespace Orvane::Player
