#pragma once
// Beside a station's Interactable: the repair task a repair side effect deals for the station,
// and the penalty the station carries while any of its repair interactables has an active
// task. The state authority adds the penalty on the first tick a repair task is active and
// removes it (by asset) on the first tick none is; an empty list never breaks the station.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"

#include <vector>

class BaseTaskSO;
class BaseTaskSideEffectSO;
namespace Orvane::Interactable {
class Interactable;
class InteractablePenaltyController;
} // namespace Orvane::Interactable

namespace Orvane::Interactable {

class BrokenStationTaskComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(BrokenStationTaskComponent)
public:
    engine::Ref<BaseTaskSO> RepairTask;
    // Every one of them must be finished before the station works again.
    std::vector<engine::Ref<Orvane::Interactable::Interactable>> RepairInteractables;
    engine::Ref<Orvane::Interactable::InteractablePenaltyController> PenaltyController;
    engine::Ref<BaseTaskSideEffectSO> sideEffectType;

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    bool anyRepairActive() const;
};

} // namespace Orvane::Interactable
