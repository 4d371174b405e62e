#pragma once
// A player's icon on the ship's map: it hangs above the player at an offset, looking straight
// down, and goes when it is switched off after the match has ended.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}
class PlayerNetworkData;

namespace Orvane::Player {

class PlayerMapIcon : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerMapIcon)
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<::PlayerNetworkData> owner;
    engine::Vector3 offset;

    void Init(::PlayerNetworkData* owner);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
    void OnDisable() override;
};

} // namespace Orvane::Player
