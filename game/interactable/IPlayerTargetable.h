#pragma once
// Anything the hands' pick ray can aim at. It sits on the very object that owns the hit
// collider, so the ray finds it from the hit.
#include "engine/math/Vector3.h"

#include <string>

namespace Orvane::Interactable {
class PlayerInteractController;
} // namespace Orvane::Interactable

namespace Orvane::Interactable {

class IPlayerTargetable {
public:
    virtual ~IPlayerTargetable() = default;

    virtual bool HasUIAttachPosition() const = 0;
    virtual engine::Vector3 GetUIAttachPosition() const = 0;
    virtual bool IsPickable(PlayerInteractController* player) = 0;
    virtual bool AllowPickingInsideCollider(PlayerInteractController* player) = 0;
    virtual void SetLookingHighlight(bool highlight) = 0;
    virtual void SetInterestHighlight(bool highlight) = 0;
    virtual bool IsValid() const = 0;
    // Aiming at it would help another player with their task.
    virtual bool IsForAssist() const = 0;
    virtual std::string GetAssistText() const = 0;
};

} // namespace Orvane::Interactable
