#pragma once
// The vitals stand-in that the avatar, the HUD and the voice read: the downed and sick flags
// and how hot or short of oxygen the ape is. The vitals subsystem replaces it with its own,
// keeping the members named here.
#include "engine/core/Behaviour.h"

class PlayerVitalsController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerVitalsController)
public:
    bool Downed() const { return downed; }
    bool downed = false;
    bool Sick() const { return sick; }
    bool sick = false;
    // Above 0 hot, below 0 cold.
    float Temperature() const { return temperature; }
    float temperature = 0.0f;
    // Above 0 flooded, below 0 short of oxygen.
    float Oxygen() const { return oxygen; }
    float oxygen = 0.0f;
    // 0 .. 1; 1 is rested.
    float Stamina() const { return stamina; }
    float stamina = 1.0f;
};
