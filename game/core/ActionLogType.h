#pragma once
// The kinds of entry of the in-mission action log. Task configurations name the kind shown
// when a task is introduced and when it fails, so the type sits below both.
#include <cstdint>
#include <string_view>

namespace Orvane::Core {

enum class ActionLogType : std::int32_t {
    None = 0,
    PlayerFailTask = 1,
    PlayerDown = 2,
    PlayerRez = 3,
    PlayerPoop = 4,
    PlayerSleep = 5,
    PlayerSick = 6,
    UrgentTask = 7,
    Emergency = 8,
    EmergencyFire = 9,
    EmergencyOutbreak = 10,
    EmergencyInfestation = 11,
    EmergencyHullBreach = 12,
    EmergencyRepair = 13,
    ShipLanding = 14,
    RepairTask = 15,
    PlayerHelp = 16,
    NewTasksAvailable = 17,
};

// The term of the entry's message; empty for None and for values outside the list (never shown).
std::string_view ActionLogLocalizationKey(ActionLogType type);

} // namespace Orvane::Core
