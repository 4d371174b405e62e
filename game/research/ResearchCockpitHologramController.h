#pragma once
// The cockpit's holographic ship map in the lobby: rooms the crew's research has not opened
// are painted with the locked material. It polls the networked record a few times a second
// while the lobby is on and repaints only when the set of open rooms changed.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/progression/ResearchProgressData.h"

#include <climits>
#include <memory>

namespace Orvane::Research {

class ResearchCockpitHologramController : public engine::Behaviour {
    ENGINE_COMPONENT(ResearchCockpitHologramController)
public:
    struct RoomVisualReferences {
        engine::Ref<engine::render::Renderer> roomRenderer, iconRenderer;
    };

    std::shared_ptr<engine::render::Material> defaultMaterial, lockedMaterial;
    RoomVisualReferences cockpit, kitchen, medical, cargo, quarters, botany, mechanical, engines;
    float pregamePollInterval = 0.25f;

    float nextPollTime = 0;
    bool wasInPregame = false;
    bool hasAppliedAtLeastOnce = false;
    int lastRoomStateMask = INT_MIN;

    // Bit 0 the cockpit (always), bits 1..7 the room flags from the kitchen to the engines.
    static int BuildRoomStateMask(const ResearchProgressData& d);
    // In the lobby: forgets the last mask and repaints at once; elsewhere nothing.
    void ForceRefresh();
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    static bool InLobby();
    void Refresh();
};

} // namespace Orvane::Research
