#pragma once
// Shows the device's local time of day as "HH:mm", refreshed when enabled and then
// after every 30 s of game time (no refresh while the game's time is stopped).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"

namespace KestrumGames::UI::Common {

class CurrentTimeUIController : public engine::Behaviour {
    ENGINE_COMPONENT(CurrentTimeUIController)
public:
    static constexpr float kRefreshSeconds = 30.0f;
    engine::Ref<engine::ui::TextComponent> CurrentTimeText;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override { Refresh(); }
    void Update() override;

private:
    void Refresh();
    float lastTime = 0;
};

} // namespace KestrumGames::UI::Common
