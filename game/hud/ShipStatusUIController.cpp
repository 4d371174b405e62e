/*
 * Polls the running play state, the game manager and the ship system on each Update and turns what
 * it finds into label texts, image colours and events. Update leaves early unless all three exist,
 * which is what lets updateHull and updateTravel use the singletons without checking them again.
 * It settles isEndlessMode before the travel step, which reads it. Hull and distance are compared
 * with the values last handled, so their displays and events change only when the value does;
 * OnEnable resets both values to force a redraw.
 */
#include "game/hud/ShipStatusUIController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/hud/HudMission.h"
#include "engine/text/Format.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/presentation/SkyboxJourney.h"
#include "game/ship/ShipSystem.h"

#include <cmath>

namespace Orvane::Hud {

namespace {

// One astronomical unit in kilometres.
constexpr float kAstronomicalUnit = 149597870.0f;

// The label may be left unset in the designer data; the text is then dropped and the rest of the
// panel still updates.
void SetText(const engine::Ref<engine::ui::TextComponent>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

void SetColor(const engine::Ref<engine::ui::Image>& image, engine::Color colour) {
    if (auto* i = image.Get()) i->SetColor(colour);
}

} // namespace

// Visits the authored fields only. The runtime fields of the header, such as lastShipHealth, are
// left out and start from their initialisers.
void ShipStatusUIController::Reflect(engine::FieldVisitor& v) {
    v("shipIntegrityText", shipIntegrityText);
    v("destinationText", destinationText);
    v("misionTimeText", misionTimeText);
    v("shipTravelDistanceText", shipTravelDistanceText);
    v("shipIntegrityFill", shipIntegrityFill);
    v("shipIconBackground", shipIconBackground);
    v("shipIntegrityBackground", shipIntegrityBackground);
    v("travelLineFillImage", travelLineFillImage);
    v("targetDotImage", targetDotImage);
    v("missionDestinationImage", missionDestinationImage);
    v("endlessModeMissionSettings", endlessModeMissionSettings);
    v("transparentBackgroundColor", transparentBackgroundColor);
    v("blackBackgroundColor", blackBackgroundColor);
    v("redBackgroundColor", redBackgroundColor);
    v("shipIconGameObject", shipIconGameObject);
    v("shipIconTweenOrigin", shipIconTweenOrigin);
    v("shipIconTweenTarget", shipIconTweenTarget);
    v("missionDistanceGO", missionDistanceGO);
    v("endlessDistanceGO", endlessDistanceGO);
    v("badShipIntegrityThreshold", badShipIntegrityThreshold);
    v("urgentShipIntegrityThreshold", urgentShipIntegrityThreshold);
    v("largeDamagePercentThreshold", largeDamagePercentThreshold);
    v("mediumDamagePercentThreshold", mediumDamagePercentThreshold);
    v("smallDamagePercentThreshold", smallDamagePercentThreshold);
    v("largeDamageEventCooldown", largeDamageEventCooldown);
    v("mediumDamageEventCooldown", mediumDamageEventCooldown);
    v("smallDamageEventCooldown", smallDamageEventCooldown);
    v("onShipIntegrityFine", onShipIntegrityFine);
    v("onShipIntegrityBelowBadThreshold", onShipIntegrityBelowBadThreshold);
    v("onShipIntegrityBelowUrgentThreshold", onShipIntegrityBelowUrgentThreshold);
    v("onStartTakingDamage", onStartTakingDamage);
    v("onStopTakingDamage", onStopTakingDamage);
    v("onLargeShipDamage", onLargeShipDamage);
    v("onMediumShipDamage", onMediumShipDamage);
    v("onSmallShipDamage", onSmallShipDamage);
    v("onShipStalled", onShipStalled);
    v("onShipUnstalled", onShipUnstalled);
    v("onIsEndlessMode", onIsEndlessMode);
}

std::string ShipStatusUIController::IntegrityText(float percent) {
    return engine::Format("{0:00.0}%", percent);
}

std::string ShipStatusUIController::MissionClockText(float seconds) {
    // Cuts the fraction and holds negative times at zero. 3725.8 seconds give 3725, which is 62
    // minutes and 5 seconds, shown as "02:05" because the minutes wrap.
    const long whole = std::max(0L, static_cast<long>(seconds));
    return engine::Format("{0:00}:{1:00}", (whole / 60) % 60, whole % 60);
}

void ShipStatusUIController::OnEnable() {
    // With -1 as the last value, the next Update takes the current hull and distance as changed
    // and draws both, even if neither moved while the panel was disabled. lastShipHealthPercent
    // keeps its value, so a later drop is measured from the last percentage drawn.
    lastShipHealth = -1;
    lastShipDistance = -1;
}

void ShipStatusUIController::Update() {
    Mission::PlayStateBehaviour* play = RunningPlayState();
    auto* gm = Session::GameManager::Instance();
    auto* ship = Ship::ShipSystem::Instance();
    if (!play || !gm || !ship) return;

    const bool stalled = play->IsShipStalled();
    // Compares with the previous frame so that each event is raised once per change and not on
    // every frame of a stall. A ship that is moving on the first Update raises neither.
    if (stalled != wasShipStalled) (stalled ? onShipStalled : onShipUnstalled).Invoke();
    wasShipStalled = stalled;

    const bool endless = play->IsEndlessMode;
    // Raised whenever the flag differs from the last frame, so leaving endless mode raises it as
    // well as entering it.
    if (endless != isEndlessMode) onIsEndlessMode.Invoke();
    isEndlessMode = endless;
    if (auto* go = missionDistanceGO.Get()) go->SetActive(!endless);
    if (auto* go = endlessDistanceGO.Get()) go->SetActive(endless);

    if (endless) {
        // Endless mode takes its name and colour from the authored settings asset; the destination
        // picture and the target dot are left as they are.
        if (auto* settings = endlessModeMissionSettings.Get(); settings && destinationText.Get()) {
            destinationText->SetText(settings->DisplayName());
            destinationText->SetColor(settings->DisplayNameColor);
        }
    } else if (auto settings = gm->GetMissionSettings(); settings && settings->RawSettings()) {
        const Session::MissionSettingsSO* mission = settings->RawSettings();
        if (auto* image = missionDestinationImage.Get()) image->SetSprite(mission->DestinationImage);
        if (auto* label = destinationText.Get()) {
            label->SetText(mission->DisplayName());
            label->SetColor(mission->DisplayNameColor);
        }
        SetColor(targetDotImage, mission->DisplayNameColor);
    }

    Mission::GameStateMachine* machine = Mission::MatchMachine(gm);
    // Without a state machine the clock reads "00:00".
    const float stateTime = machine && machine->Machine() ? machine->Machine()->StateTime() : 0.0f;
    SetText(misionTimeText, MissionClockText(stateTime));

    updateHull(ship->ShipHealth.Get());
    updateTravel();
}

void ShipStatusUIController::updateHull(float h) {
    // Any change counts here, a repair as much as a hit: both restart the quiet count and turn the
    // backgrounds red.
    if (h != lastShipHealth) {
        framesOutsideDamage = 0;
        // Only the first change of a run raises the start event and sets the colours; later ones
        // merely keep the run going.
        if (!takingDamage) {
            takingDamage = true;
            onStartTakingDamage.Invoke();
            SetColor(shipIconBackground, redBackgroundColor);
            SetColor(shipIntegrityBackground, redBackgroundColor);
        }
        // Works on raw hull values, not percentages, and reacts only when a threshold is crossed.
        // With thresholds of 50 and 25, a fall from 60 to 20 raises the urgent event alone, since
        // it is tested first. A climb from 20 to 40 raises nothing, and one from 40 to 60 raises
        // the fine event. The starting value of -1 lies below both thresholds, so a healthy ship
        // reports fine on the first pass.
        if (h <= urgentShipIntegrityThreshold && urgentShipIntegrityThreshold < lastShipHealth)
            onShipIntegrityBelowUrgentThreshold.Invoke();
        else if (h <= badShipIntegrityThreshold && badShipIntegrityThreshold < lastShipHealth)
            onShipIntegrityBelowBadThreshold.Invoke();
        else if (lastShipHealth <= badShipIntegrityThreshold && badShipIntegrityThreshold < h)
            onShipIntegrityFine.Invoke();
        // Must follow the threshold tests, which need the previous value.
        lastShipHealth = h;
        const float p = Ship::ShipSystem::Instance()->GetShipHealthPercent();
        SetText(shipIntegrityText, IntegrityText(p * 100));
        // The bar shows the lost share: a hull at 0.8 fills 0.2 of it.
        if (auto* fill = shipIntegrityFill.Get()) fill->SetFillAmount(1 - p);
        // Positive for damage and negative for repairs. On the very first pass the last percentage
        // is -1, so the drop is negative and drawing the panel does not count as a hit.
        const float drop = lastShipHealthPercent - p;
        const float now = engine::Time::time();
        // The sizes are tried from large to small and at most one event is raised per change. Each
        // size has its own cooldown, so a large hit that comes during the large cooldown falls
        // through and can still be reported as a medium or small one.
        if (drop > largeDamagePercentThreshold && now - timeAtLastLargeDamageEvent > largeDamageEventCooldown) {
            timeAtLastLargeDamageEvent = now;
            onLargeShipDamage.Invoke();
        } else if (drop > mediumDamagePercentThreshold && now - timeAtLastMediumDamageEvent > mediumDamageEventCooldown) {
            timeAtLastMediumDamageEvent = now;
            onMediumShipDamage.Invoke();
        } else if (drop > smallDamagePercentThreshold && now - timeAtLastSmallDamageEvent > smallDamageEventCooldown) {
            timeAtLastSmallDamageEvent = now;
            onSmallShipDamage.Invoke();
        }
        lastShipHealthPercent = p;
        return;
    }
    // Reached only on frames without a change. Testing for equality raises the stop event once, on
    // the fifteenth quiet frame, although the count goes on rising until the next change resets
    // it.
    if (++framesOutsideDamage == kQuietFrames) {
        takingDamage = false;
        onStopTakingDamage.Invoke();
        SetColor(shipIconBackground, transparentBackgroundColor);
        SetColor(shipIntegrityBackground, blackBackgroundColor);
    }
}

void ShipStatusUIController::updateTravel() {
    auto* ship = Ship::ShipSystem::Instance();
    // Rounds to a whole unit, so movements below that do not touch the text, the icon or the
    // scenery.
    const std::int64_t d = std::llrint(ship->DistanceTraveled.Get());
    if (d == lastShipDistance) return;
    lastShipDistance = d;
    if (isEndlessMode)
        SetText(shipTravelDistanceText,
                engine::Format("{0:N3}", static_cast<float>(d) / kAstronomicalUnit));
    const float fraction = static_cast<float>(ship->GetDistanceToDestinationPercent());
    auto* icon = shipIconGameObject.Get();
    auto* origin = shipIconTweenOrigin.Get();
    auto* target = shipIconTweenTarget.Get();
    if (icon && origin && target) {
        const engine::Vector3 from = origin->transform()->localPosition(), to = target->transform()->localPosition();
        // The icon is placed by interpolating between the two markers' local positions, which
        // assumes that all three share a parent space. The clamp keeps it on the line when the
        // fraction leaves 0..1.
        icon->transform()->SetLocalPosition(from + (to - from) * engine::Mathf::Clamp01(fraction));
    }
    if (auto* fill = travelLineFillImage.Get(); fill && origin && target) fill->SetFillAmount(fraction);
    // Closes a share of the gap equal to the frame time: with a gap of 0.5 and a frame of 0.02 s
    // the copy moves by 0.01. The clamp stops a frame longer than a second from overshooting. This
    // runs only on frames where the rounded distance changed.
    slowPercentage += (fraction - slowPercentage) * engine::Mathf::Clamp01(engine::Time::deltaTime());
    if (auto* sky = Presentation::SkyboxController::Instance())
        sky->SetNormalizedTime(Session::GameManager::Instance()->GetSkyboxScenarioConfig(), engine::Mathf::Clamp01(slowPercentage));
}

} // namespace Orvane::Hud
