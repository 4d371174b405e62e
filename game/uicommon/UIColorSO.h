#pragma once
// A colour preset: the colour utilities of texts and images play it; it does nothing itself.
#include "engine/assets/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Reflect.h"
#include "framework/tweens/Ease.h"

#include <cstdint>

namespace KestrumGames::UI::Common {

class UIColorSO : public engine::Asset {
    ENGINE_ASSET(UIColorSO)
public:
    enum class LoopType : std::int32_t { None = 0, StartToEnd = 1, BackAndForth = 2 };
    void Reflect(engine::FieldVisitor& v) override {
        v("Color", Color);
        v("AlphaOnly", AlphaOnly);
        v("Duration", Duration);
        v("Easing", Easing);
        v("StartDelay", StartDelay);
        v("Looping", Looping);
    }

    engine::Color Color{1, 1, 1, 1};
    bool AlphaOnly = false;
    float Duration = 0.0f;
    Tweens::Ease Easing = Tweens::Ease::Unset;
    float StartDelay = 0.0f;
    LoopType Looping = LoopType::None;
};

} // namespace KestrumGames::UI::Common
