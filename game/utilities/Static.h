#pragma once
// The persistent routine host: code without a scene object of its own starts and stops
// its routines on Static::Host(). One per world, created after the first scene has
// loaded unless a scene already brought one.
#include "engine/core/Behaviour.h"

class Static : public engine::Behaviour {
    ENGINE_COMPONENT(Static)
public:
    // The component routines run on; none before a Static exists.
    static engine::Behaviour* Host();
    static Static* Instance();

    // Start-up hook after the first scene load (registered by Orvane::RegisterUtilities).
    static void StartThis();

protected:
    void Awake() override;

private:
    void CheckSingleton();
};
