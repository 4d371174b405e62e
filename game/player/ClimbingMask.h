#pragma once
// Marks a scene object as climbable: walls (Vertical), ceilings, bars and beams (Horizontal).
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

#include <cstdint>

namespace Orvane::Player {

enum class ClimbingType : std::int32_t { None = 0, Vertical = 1, Horizontal = 2 };

class ClimbingMask : public engine::Behaviour {
    ENGINE_COMPONENT(ClimbingMask)
public:
    ClimbingType climbingMask = ClimbingType::None;
    bool IsClimbable(ClimbingType otherMask) const {
        return (static_cast<std::int32_t>(climbingMask) & static_cast<std::int32_t>(otherMask)) != 0;
    }
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Player
