/*
 * Simulates an ape's oxygen, temperature and stamina on its state authority and decides when the
 * ape goes down. Environment reports fill unit counts and blame lists; FixedUpdateNetwork uses
 * them to move the values and run the down timer, then clears them at the end of a full tick.
 * Hits, heals and forced downs change the same networked state through their own methods. Render
 * turns changes of Downed and of sleep into events, log entries and notices on each peer, and
 * OnDownedChanged passes what was seen to the PeerRequestValidator.
 */
#include "game/player/PlayerVitalsController.h"
#include "game/mission/NetworkPlayerStatsSystem.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/HudFeeds.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerStatsUpdater.h"
#include "game/player/PlayerSystem.h"
#include "game/utilities/DebugHelper.h"
#include "game/utilities/NetworkExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using engine::net::PlayerRef;

namespace Orvane::Player {

namespace {

void logVerbose(const std::string& message, std::string_view member) {
    DebugHelper::VobranPrint(message, DebugHelper::LogLevel::verbose, member, "PlayerVitalsController.cpp");
}

// Moves `value` towards 0 by `step`, never past it.
float towardsZero(float value, float step) {
    // 0.3 with a step of 0.5 gives 0, not -0.2, so a settling value does not swing around 0.
    if (value > 0) return std::max(0.0f, value - step);
    if (value < 0) return std::min(0.0f, value + step);
    return 0.0f;
}

bool inPregame() {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    return machine && dynamic_cast<Mission::PregameStateBehaviour*>(machine->ActiveState()) != nullptr;
}

} // namespace

void PlayerVitalsController::Reflect(engine::FieldVisitor& v) {
    v("PlayerController", PlayerController);
    v("downTimer", downTimer);
    v("oxygenChangePerUnitRate", oxygenChangePerUnitRate);
    v("oxygenStabilizeRate", oxygenStabilizeRate);
    v("oxygenMaxUnits", oxygenMaxUnits);
    v("temperatureChangePerUnitRate", temperatureChangePerUnitRate);
    v("temperatureStabilizeRate", temperatureStabilizeRate);
    v("temperatureMaxUnits", temperatureMaxUnits);
    v("staminaRecoveryRate", staminaRecoveryRate);
}

void PlayerVitalsController::Spawned() {
    if (!PlayerController.IsSet()) PlayerController = GetComponent<::Player::PlayerController>();
    if (HasStateAuthority()) Stamina = 1.0f;
    // Start from the state as it is, so that Render does not announce an ape that was already down
    // or asleep when it spawned here.
    wasDownedLastUpdate = Downed.Get();
    wasSleepingLastUpdate = isSleeping();
}

float PlayerVitalsController::CurrentHealthValue01() const {
    if (Downed.Get()) return 0.0f;
    // The result is the lower of two bars: with downTimer 10, a counter of 4 and Stamina 0.8 it is
    // min(0.6, 0.8) = 0.6. A downTimer of 0 would divide by zero, so timeLeft is then 0.
    float timeLeft = downTimer > 0 ? std::clamp(1.0f - downTimerCounter / downTimer, 0.0f, 1.0f) : 0.0f;
    return std::clamp(std::min(timeLeft, Stamina.Get()), 0.0f, 1.0f);
}

// ---- reports

void PlayerVitalsController::addBlame(std::vector<PlayerRef>& list, const Orvane::Map::RoomBlameList& blamed) {
    for (PlayerRef player : blamed) list.push_back(player);
}

// Blames are appended while the unit count is replaced: reports of 2 and then 3 units before a
// tick leave 3 units but the blamed players of both. The other reports that carry a blame list
// work the same way.
void PlayerVitalsController::NotifyLowO2Environment(std::int16_t units, const Orvane::Map::RoomBlameList& playersToBlame) {
    addBlame(playersResponsibleForLowO2, playersToBlame);
    NotifyLowO2Environment(units);
}
void PlayerVitalsController::NotifyLowO2Environment(std::int16_t units) { lowO2Units = std::min(oxygenMaxUnits, units); }

void PlayerVitalsController::NotifyHighO2Environment(std::int16_t units, const Orvane::Map::RoomBlameList& playersToBlame) {
    addBlame(playersResponsibleForHighO2, playersToBlame);
    NotifyHighO2Environment(units);
}
void PlayerVitalsController::NotifyHighO2Environment(std::int16_t units) { highO2Units = std::min(oxygenMaxUnits, units); }

void PlayerVitalsController::NotifyLowTemperatureEnvironment(std::int16_t units,
                                                             const Orvane::Map::RoomBlameList& playersToBlame) {
    addBlame(playersResponsibleForLowTemperature, playersToBlame);
    NotifyLowTemperatureEnvironment(units);
}
void PlayerVitalsController::NotifyLowTemperatureEnvironment(std::int16_t units) {
    lowTempUnits = std::min(temperatureMaxUnits, units);
}

void PlayerVitalsController::NotifyHighTemperatureEnvironment(std::int16_t units,
                                                              const Orvane::Map::RoomBlameList& playersToBlame) {
    addBlame(playersResponsibleForHighTemperature, playersToBlame);
    NotifyHighTemperatureEnvironment(units);
}
void PlayerVitalsController::NotifyHighTemperatureEnvironment(std::int16_t units) {
    highTempUnits = std::min(temperatureMaxUnits, units);
}

// ---- state authority

float PlayerVitalsController::GetOxygenRegulatorValue() const {
    auto* pc = PlayerController.Get();
    BasePenaltyController* penalties = pc ? pc->PenaltyController.Get() : nullptr;
    float buffed = penalties ? penalties->GetBuffedValue(BasePenaltyController::BaseValueType::OxygenRegulator, 1.0f) : 1.0f;
    // Mirrors the buffed value around 1, so a higher one slows the change of oxygen: 1 gives 1,
    // 1.5 gives 0.5, and 2 or more gives 0, never a reversed rate.
    return std::max(0.0f, 2.0f - buffed);
}

bool PlayerVitalsController::isSeated() const {
    auto* pc = PlayerController.Get();
    return pc && pc->NetworkData.IsAlive() && pc->NetworkData->IsReady.Get();
}

bool PlayerVitalsController::isSleeping() const {
    auto* pc = PlayerController.Get();
    return pc && pc->IsSleeping();
}

void PlayerVitalsController::SetDowned(bool downed) {
    if (!HasStateAuthority()) return;
    if (Downed.Get() != downed) Downed = downed;
}

void PlayerVitalsController::HealDowned(PlayerRef healer) {
    if (!HasStateAuthority() || !Downed.Get()) return;
    Downed = false;
    // After a down by the timer, a value left at its extreme would let the next tick find the
    // timer already run out and down the ape again. From 0 the timer restarts.
    Oxygen = 0.0f;
    Temperature = 0.0f;
    auto* system = PlayerSystem::Instance();
    ::Player::PlayerController* healerAvatar = system ? system->GetPlayer(healer) : nullptr;
    // The revive stands even if the healer's avatar is gone; only the credit is dropped.
    if (!healerAvatar || !Orvane::Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(healerAvatar->Object())) return;
    if (auto* stats = healerAvatar->GetComponent<PlayerStatsUpdater>()) stats->Rpc_NotifyCreditReceivedForRevive();
    if (auto* mission = Orvane::Accolades::NetworkPlayerStatsSystem::Instance(); mission && mission->IsValid())
        mission->Rpc_NotifyCreditReceivedForRevive(healer);
}

// A seated or already downed ape takes no hit. The sign of the amount does not matter: with
// Stamina 0.3, both 0.5 and -0.5 lead to -0.2, which downs the ape and stores 0, or in pregame
// stores 0.1 and leaves it up.
void PlayerVitalsController::SubstractStamina(float staminaAmount) {
    if (!HasStateAuthority() || isSeated() || Downed.Get()) return;
    logVerbose(fmt::format("Received hit of stamina amount {0}", staminaAmount), "SubstractStamina");
    float stamina = Stamina.Get() - std::abs(staminaAmount);
    if (stamina <= 0) {
        if (inPregame()) {
            logVerbose("Cant Down a monkey on pregame", "SubstractStamina");
            stamina = 0.1f;
        } else {
            Downed = true;
            stamina = 0.0f;
        }
    }
    Stamina = stamina;
}

void PlayerVitalsController::OnRpcHealDowned(PlayerRef healer) { HealDowned(healer); }

void PlayerVitalsController::OnRpcDownPlayerIfNotSeated() {
    // Tested first, so that DiedBecauseNotSeated is set only when this call itself causes the
    // down.
    if (isSeated() || Downed.Get()) return;
    Downed = true;
    if (auto* tracker = Mission::LocalPlayerStatsTracker::Instance()) tracker->DiedBecauseNotSeated = true;
}

void PlayerVitalsController::OnRpcSubstractStamina(float staminaAmount) {
    // The clamp limits one request to a full bar, since stamina recovers to 1 at most.
    SubstractStamina(std::clamp(staminaAmount, -1.0f, 1.0f));
}

void PlayerVitalsController::citeBlamed(const std::vector<PlayerRef>& blamed) {
    auto* system = PlayerSystem::Instance();
    // A blamed player without a registered avatar is passed over and gets neither of the two
    // notices.
    for (PlayerRef player : blamed) {
        ::Player::PlayerController* avatar = system ? system->GetPlayer(player) : nullptr;
        if (!avatar) continue;
        if (auto* stats = avatar->GetComponent<PlayerStatsUpdater>()) stats->Rpc_NotifyBlamedForKillingAlly();
        if (auto* mission = Orvane::Accolades::NetworkPlayerStatsSystem::Instance(); mission && mission->IsValid())
            mission->Rpc_NotifyBlamedForKillingAlly(player);
    }
}

void PlayerVitalsController::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    engine::net::NetworkRunner* runner = Runner();
    const bool forward = runner && runner->IsForward();
    // While the ape is down its vitals are not simulated: oxygen, temperature, stamina and the
    // down timer keep their values until Downed is cleared.
    if (Downed.Get()) {
        if (forward) {
            // wasDownedLastTick makes a down count once, at its first forward tick, however long
            // it lasts. Ticks that are not forward leave both the flag and the count alone.
            if (!wasDownedLastTick)
                if (auto* tracker = Mission::LocalPlayerStatsTracker::Instance()) ++tracker->TimesDowned;
            wasDownedLastTick = true;
        }
        return;
    }
    if (forward) wasDownedLastTick = false;
    const float dt = runner ? runner->DeltaTime() : 0.0f;
    const float regulator = GetOxygenRegulatorValue();

    float oxygen = Oxygen.Get();
    // Low and high reports can act in the same tick and offset each other: 3 low and 1 high units
    // lower the value by 2 units' worth, away from the limits. It drifts back to 0 only in a tick
    // with neither.
    if (lowO2Units > 0) oxygen = std::max(-1.0f, oxygen - dt * regulator * oxygenChangePerUnitRate * lowO2Units);
    if (highO2Units > 0) oxygen = std::min(1.0f, oxygen + dt * regulator * oxygenChangePerUnitRate * highO2Units);
    if (lowO2Units == 0 && highO2Units == 0) oxygen = towardsZero(oxygen, oxygenStabilizeRate * dt);
    if (oxygen != Oxygen.Get()) Oxygen = oxygen;

    float temperature = Temperature.Get();
    if (lowTempUnits > 0)
        temperature = std::max(-1.0f, temperature - dt * temperatureChangePerUnitRate * lowTempUnits);
    if (highTempUnits > 0)
        temperature = std::min(1.0f, temperature + dt * temperatureChangePerUnitRate * highTempUnits);
    if (lowTempUnits == 0 && highTempUnits == 0) temperature = towardsZero(temperature, temperatureStabilizeRate * dt);
    if (temperature != Temperature.Get()) Temperature = temperature;

    const std::vector<PlayerRef>* blamed = nullptr;
    // The clamps above stop a value at exactly -1 or 1, which is what these tests look for. The
    // first match wins, oxygen before temperature and low before high, and decides whose list is
    // cited.
    if (oxygen <= -1.0f) blamed = &playersResponsibleForLowO2;
    else if (oxygen >= 1.0f) blamed = &playersResponsibleForHighO2;
    else if (temperature <= -1.0f) blamed = &playersResponsibleForLowTemperature;
    else if (temperature >= 1.0f) blamed = &playersResponsibleForHighTemperature;
    if (blamed) {
        // One counter serves all four extremes, so passing straight from one to another does not
        // restart it, while a single tick without any does. With dt 0.02 and downTimer 0.05, the
        // third such tick in a row downs the ape.
        downTimerCounter += dt;
        if (downTimerCounter >= downTimer) {
            if (blamed == &playersResponsibleForLowO2)
                engine::Debug::Log(fmt::format("Attempted to cite {0} players for MURDER", blamed->size()), this);
            citeBlamed(*blamed);
            Downed = true;
        }
    } else {
        downTimerCounter = 0.0f;
    }

    // Downed is read again because the timer may have set it in this same tick, and a downed ape
    // must not regain stamina.
    if (!Downed.Get() && Stamina.Get() < 1.0f) Stamina = std::min(1.0f, Stamina.Get() + staminaRecoveryRate * dt);

    auto* pc = PlayerController.Get();
    if (BasePenaltyController* penalties = pc ? pc->PenaltyController.Get() : nullptr) {
        bool sick = penalties->IsSicknessEffectActive();
        if (Sick.Get() != sick) Sick = sick;
        TempSick = penalties->IsTemporarySicknessEffectActive();
    }

    // Reports last for one tick: a source has to report again before the next one, or the values
    // begin to drift back and its blame is gone.
    lowO2Units = highO2Units = lowTempUnits = highTempUnits = 0;
    playersResponsibleForLowO2.clear();
    playersResponsibleForHighO2.clear();
    playersResponsibleForLowTemperature.clear();
    playersResponsibleForHighTemperature.clear();
}

// ---- every peer

std::string PlayerVitalsController::nickname() const {
    auto* pc = PlayerController.Get();
    auto* data = pc ? pc->NetworkData.Get() : nullptr;
    return data ? data->Nickname.Get().Value() : std::string();
}

void PlayerVitalsController::Render() {
    if (!Orvane::Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(Object())) return;
    auto* pc = PlayerController.Get();
    const bool downed = Downed.Get();
    // Compares the networked state with what this peer last showed, so a change is announced once
    // here and not on every frame.
    if (!downed && wasDownedLastUpdate) {
        wasDownedLastUpdate = false;
        OnRevivedRender.Invoke();
        Orvane::Core::IActionLogFeed::AddLogEntry(Core::ActionLogType::PlayerRez, nickname());
    } else if (downed && !wasDownedLastUpdate) {
        wasDownedLastUpdate = true;
        if (pc) {
            pc->ResetMovementState();
            Core::IPlayerHands* hands = pc->InteractController();
            ::Player::PlayerController* carried = hands ? hands->HeldPlayer() : nullptr;
            // Movement is reset on every peer, but only the one with input authority drops the
            // carried ape, so the others do not repeat the drop.
            if (carried && pc->HasInputAuthority()) carried->Drop(1.0f);
        }
        OnDownedRender.Invoke();
        Orvane::Core::IActionLogFeed::AddLogEntry(Core::ActionLogType::PlayerDown, nickname());
        // The nickname is an argument of the text, never its format.
        Orvane::Core::ICentreNotificationFeed::PlayerDown(
            pc && pc->HasInputAuthority() ? std::string("You are down! Wait for another monkey to revive you!")
                                          : fmt::format("{} is down!", nickname()));
    }
    const bool sleeping = isSleeping();
    if (sleeping != wasSleepingLastUpdate) {
        wasSleepingLastUpdate = sleeping;
        OnSleepingChangedRender.Invoke(sleeping);
        if (sleeping) Orvane::Core::IActionLogFeed::AddLogEntry(Core::ActionLogType::PlayerSleep, nickname());
    }
}

// seenDowned filters repeats, so the validator gets one SawDown or SawRevive per observed change,
// under the ape's state authority.
void PlayerVitalsController::OnDownedChanged() {
    // Every peer keeps what it saw, so the master (this one or a later one) can match the
    // ape's revive credit and blames against it.
    if (auto* object = IsValid() ? Object() : nullptr; object && Downed.Get() != seenDowned) {
        seenDowned = Downed.Get();
        if (seenDowned) Mission::PeerRequestValidator::SawDown(object->StateAuthority());
        else Mission::PeerRequestValidator::SawRevive(object->StateAuthority());
    }
    if (!Downed.Get()) OnHealedEffects.Invoke();
}

void PlayerVitalsController::OnSickChanged() {
    if (!Sick.Get()) OnHealedEffects.Invoke();
}

} // namespace Orvane::Player
