#pragma once
// The ape's presentation pieces that the avatar drives: the skin states shown over its body,
// its tail (TailController.h), and the follow camera the local ape places each frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "game/presentation/TailController.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class CameraBrain;
class VirtualCamera;
} // namespace engine::render

enum class SkinVisualState : std::int32_t {
    None = 0, Hot = 1, Cold = 2, Frozen = 3, Sick = 4, Shock = 5, Dead = 6, TemporarySick = 7
};

// One skin state at a time over the ape: its visual object is shown (the intro and loop are
// its own animation), and on the way out it stays `outroTime` seconds before it is hidden.
// Activating the state already shown restarts it only while it fades out. The state authority
// records the state it shows in `CurrentState`; every other peer shows the recorded state.
class PlayerSkinVisualsController : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerSkinVisualsController)
public:
    struct StateVisual {
        SkinVisualState State = SkinVisualState::None;
        engine::Ref<engine::GameObject> Visual;
        float outroTime = 0.5f;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<StateVisual> stateVisuals;

    engine::net::Networked<SkinVisualState> CurrentState{this, "CurrentState", SkinVisualState::None,
                                                         &PlayerSkinVisualsController::OnCurrentStateChanged};

    void ActivateVisualState(SkinVisualState state);
    void DeactivateAllStates();

    // What this peer shows (None while only outros run).
    SkinVisualState ShownState() const { return shown; }
    bool IsFadingOut(SkinVisualState state) const;
    void Reflect(engine::FieldVisitor& v) override;
    void Spawned() override;

protected:
    void Update() override;

private:
    void OnCurrentStateChanged();
    void show(SkinVisualState state);
    void fadeOut(SkinVisualState state);
    StateVisual* visualOf(SkinVisualState state);

    SkinVisualState shown = SkinVisualState::None;
    struct Outro {
        SkinVisualState state;
        float remaining;
    };
    std::vector<Outro> outros;
};

// The follow camera of the world: the virtual camera the local ape places behind itself and
// the brain that shows it. One per world; the newest enabled one is the instance.
class PlayerCameraFollow : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCameraFollow)
public:
    // The virtual camera on this object when unset.
    engine::Ref<engine::render::VirtualCamera> camera;
    // The brain of the main camera when unset.
    engine::Ref<engine::render::CameraBrain> brain;
    void Reflect(engine::FieldVisitor& v) override;

    static PlayerCameraFollow* Instance();
    engine::render::VirtualCamera* Camera() const;
    engine::render::CameraBrain* Brain() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
