#pragma once
// A colour preset the colour utilities play on an image or a text label: a colour (or
// only its alpha), a duration, a curve, a start delay and how it loops.
#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "framework/tweens/Ease.h"

#include <cstdint>

namespace KestrumGames::UI::Common {

class UIColorSO : public engine::Asset {
    ENGINE_ASSET(UIColorSO)
public:
    enum class LoopType : std::int32_t { None = 0, StartToEnd = 1, BackAndForth = 2 };

    engine::Color Color = engine::Color::white;
    bool AlphaOnly = false;
    float Duration = 0;
    Tweens::Ease Easing = Tweens::Ease::Unset;
    float StartDelay = 0;
    LoopType Looping = LoopType::None;

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace KestrumGames::UI::Common
