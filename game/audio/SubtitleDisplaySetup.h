#pragma once
// Builds a ready-wired SubtitleDisplay under a canvas: a bottom band with a background
// image and a centred, wrapping text. Runs when it wakes if `setupOnAwake`, or on demand.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextComponent.h"

#include <string>

namespace Orvane::Audio {

class SubtitleDisplay;

class SubtitleDisplaySetup : public engine::Behaviour {
    ENGINE_COMPONENT(SubtitleDisplaySetup)
public:
    void Reflect(engine::FieldVisitor& v) override;

    bool setupOnAwake = false;
    engine::Ref<engine::ui::Canvas> targetCanvas;
    std::string displayName = "SubtitleDisplay";
    engine::Color backgroundColor{0.0f, 0.0f, 0.0f, 0.8f};
    engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    int fontSize = 24;
    engine::ui::FontStyles fontStyle = engine::ui::FontStyles::Normal;

    // `targetCanvas`, else the first canvas of the scene; without one an error and null.
    SubtitleDisplay* SetupSubtitleDisplay();

protected:
    void Awake() override;
};

} // namespace Orvane::Audio
