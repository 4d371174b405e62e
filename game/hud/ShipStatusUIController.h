#pragma once
// The ship panel of the HUD during the mission: hull integrity as a percentage and a bar,
// the destination (or the endless label), the mission clock, the ship icon along its travel
// line and, in endless mode, the distance flown. The backgrounds turn red while the hull
// value changes; designer-bound events mark stalls, endless mode, hull thresholds and hits of
// three sizes. It drives the scenery's journey with a smoothed copy of the travel fraction.
// It only reads networked state.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/session/MissionSettings.h"

#include <cstdint>
#include <string>

namespace Orvane::Hud {

class ShipStatusUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ShipStatusUIController)
public:
    // ---- authored
    engine::Ref<engine::ui::TextComponent> shipIntegrityText, destinationText, misionTimeText, shipTravelDistanceText;
    engine::Ref<engine::ui::Image> shipIntegrityFill, shipIconBackground, shipIntegrityBackground, travelLineFillImage,
        targetDotImage, missionDestinationImage;
    engine::Ref<Session::MissionSettingsSO> endlessModeMissionSettings;
    engine::Color transparentBackgroundColor{0, 0, 0, 0}, blackBackgroundColor{0, 0, 0, 1}, redBackgroundColor{1, 0, 0, 1};
    engine::Ref<engine::ui::RectTransform> shipIconGameObject, shipIconTweenOrigin, shipIconTweenTarget;
    engine::Ref<engine::GameObject> missionDistanceGO, endlessDistanceGO;
    float badShipIntegrityThreshold = 0, urgentShipIntegrityThreshold = 0;
    float largeDamagePercentThreshold = 0, mediumDamagePercentThreshold = 0, smallDamagePercentThreshold = 0;
    float largeDamageEventCooldown = 0, mediumDamageEventCooldown = 0, smallDamageEventCooldown = 0;
    engine::EventList<> onShipIntegrityFine, onShipIntegrityBelowBadThreshold, onShipIntegrityBelowUrgentThreshold,
        onStartTakingDamage, onStopTakingDamage, onLargeShipDamage, onMediumShipDamage, onSmallShipDamage,
        onShipStalled, onShipUnstalled, onIsEndlessMode;

    // ---- runtime
    float lastShipHealth = -1;
    float lastShipHealthPercent = -1;
    float timeAtLastLargeDamageEvent = 0, timeAtLastMediumDamageEvent = 0, timeAtLastSmallDamageEvent = 0;
    std::int64_t lastShipDistance = -1;
    bool wasShipStalled = false, isEndlessMode = false, takingDamage = false;
    float slowPercentage = 0;
    std::int32_t framesOutsideDamage = 0;

    // Consecutive frames without a hull change after which the panel calms down.
    static constexpr std::int32_t kQuietFrames = 15;

    // "62.5%", "05.0%": the percentage with at least two integer digits and one decimal.
    static std::string IntegrityText(float percent);
    // "mm:ss" of the whole seconds; the minutes wrap after 59.
    static std::string MissionClockText(float seconds);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void updateHull(float h);
    void updateTravel();
};

} // namespace Orvane::Hud
