/*
 * Maps each kind of action log entry to the localization key of its message with one switch.
 */
#include "game/core/ActionLogType.h"

namespace Orvane::Core {

// The views point at string literals, which last as long as the program, so a caller may keep one
// without copying it.
std::string_view ActionLogLocalizationKey(ActionLogType type) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a newly added kind.
    switch (type) {
    case ActionLogType::None: return {};
    case ActionLogType::PlayerFailTask: return "ActionLog_PlayerFailTask";
    case ActionLogType::PlayerDown: return "ActionLog_PlayerDown";
    case ActionLogType::PlayerRez: return "ActionLog_PlayerRez";
    case ActionLogType::PlayerPoop: return "ActionLog_PlayerPoop";
    case ActionLogType::PlayerSleep: return "ActionLog_PlayerSleep";
    case ActionLogType::PlayerSick: return "ActionLog_PlayerSick";
    case ActionLogType::UrgentTask: return "ActionLog_UrgentTask";
    case ActionLogType::Emergency: return "ActionLog_Emergency";
    case ActionLogType::EmergencyFire: return "ActionLog_EmergencyFire";
    case ActionLogType::EmergencyOutbreak: return "ActionLog_EmergencyOutbreak";
    case ActionLogType::EmergencyInfestation: return "ActionLog_EmergencyInfestation";
    case ActionLogType::EmergencyHullBreach: return "ActionLog_EmergencyHullBreach";
    case ActionLogType::EmergencyRepair: return "ActionLog_EmergencyRepair";
    case ActionLogType::ShipLanding: return "ActionLog_ShipLanding";
    case ActionLogType::RepairTask: return "ActionLog_RepairTask";
    case ActionLogType::PlayerHelp: return "ActionLog_PlayerHelp";
    case ActionLogType::NewTasksAvailable: return "ActionLog_NewTasksAvailable";
    }
    // Reached by a value cast from a number without an enumerator, such as 18, which the fixed
    // underlying type can hold.
    return {};
}

} // namespace Orvane::Core
