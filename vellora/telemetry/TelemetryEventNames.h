/*
 * Keeps the telemetry vocabulary as compile-time constants in two parallel structs, where the same
 * constant name picks an event's wire text in one and its parameter keys in the other. A sender
 * gives the text to TelemetryManager::AddEvent and the key list, with one value per key, to
 * MakeKeyProps, which pairs them by position. The length is part of each list's type, so adding or
 * removing a key stops outdated calls from compiling. Reordering keys still compiles and moves
 * values under other keys, so the calls must change with it.
 */
#pragma once
// Every telemetry event the game sends, by name, and the parameter names of each in the
// order senders fill them. Senders take names from here and never spell them out.
#include <array>

namespace Vellora::Telemetry {

// These texts become "event_name" unchanged. Renaming a constant is a source change only, while
// editing its text changes what the receiving host sees.
struct TelemetryEventNames {
    static constexpr const char* LIFECYCLE_GAME_START = "game.start";
    // Has no key list and goes out with an empty "key_props" object, both at start-up and after a
    // long absence has ended the previous session.
    static constexpr const char* LIFECYCLE_SESSION_START = "session.start";
    static constexpr const char* LIFECYCLE_SESSION_END = "session.end";
    static constexpr const char* CORELOOP_MISSION_START = "mission.start";
    static constexpr const char* CORELOOP_MISSION_COMPLETE = "mission.complete";
    static constexpr const char* CORELOOP_MISSION_FAIL = "mission.fail";
    static constexpr const char* CORELOOP_MISSION_ABANDON = "mission.abandon";
    static constexpr const char* CORELOOP_TASK_ASSIGNED = "task.assigned";
    static constexpr const char* CORELOOP_TASK_COMPLETE = "task.complete";
    static constexpr const char* CORELOOP_TASK_FAIL = "task.fail";
    static constexpr const char* COOPDYNAMICS_PARTY_TRY = "party.try";
    static constexpr const char* COOPDYNAMICS_PARTY_CREATED = "party.created";
    static constexpr const char* COOPDYNAMICS_PARTY_JOIN = "party.join";
    static constexpr const char* COOPDYNAMICS_PARTY_LEAVE = "party.leave";
    // The wire text is longer than the constant suggests, so search stored events for the text.
    static constexpr const char* COOPDYNAMICS_PARTY_STARTMISSION = "party.start_mission_attempt";
    static constexpr const char* VID_IDENTITY_MODAL_VIEW = "identity.modal.view";
    static constexpr const char* VID_IDENTITY_MODAL_DISMISSED = "identity.modal.dismissed";
    static constexpr const char* VID_IDENTITY_BADGE_VIEW = "identity.badge.view";
    static constexpr const char* VID_IDENTITY_BADGE_DISMISSED = "identity.badge.dismissed";
    static constexpr const char* VID_IDENTITY_FLOW_START = "identity.flow_start";
    static constexpr const char* VID_IDENTITY_FLOW_RESULT = "identity.flow_result";
    static constexpr const char* VID_SNAPSHOT_GET = "snapshot.get";
    static constexpr const char* VID_SNAPSHOT_PUSH = "snapshot.push";
    static constexpr const char* VID_SNAPSHOT_CONFLICT = "snapshot.conflict";
    static constexpr const char* OP_APP_CRASH = "app.crash";
    static constexpr const char* OP_APP_ERROR = "app.error";
    static constexpr const char* OP_NET_DISCONNECT = "net.disconnect";
    // The wire text ends in "fail", not "failed".
    static constexpr const char* CONNECTION_JOIN_FAILED = "connection.join_fail";
    static constexpr const char* RUNNER_CALLBACKS = "networkrunner.callbacks";
};

// Events without parameters have no list.
struct TelemetryParametersNames {
    // TelemetryManager::Start sends "true" when the stored launch counter did not exist yet,
    // otherwise "false".
    static constexpr std::array<const char*, 1> LIFECYCLE_GAME_START{"first_boot"};
    // TelemetryManager fills the timer with whole seconds and the reason with "quit" or
    // "background_timeout".
    static constexpr std::array<const char*, 2> LIFECYCLE_SESSION_END{"session_timer", "reason"};
    // Here destination_id comes before room_code; the other mission and task lists have them the
    // other way round, so values can't be copied across in the same order.
    static constexpr std::array<const char*, 3> CORELOOP_MISSION_START{"destination_id", "room_code", "party_size"};
    // Same keys and order as the mission.fail list, so one set of values can fill either.
    static constexpr std::array<const char*, 6> CORELOOP_MISSION_COMPLETE{"mission_timer", "tasks_completed", "emergencies_occurred", "emergent_occurred", "room_code", "destination_id"};
    static constexpr std::array<const char*, 6> CORELOOP_MISSION_FAIL{"mission_timer", "tasks_completed", "emergencies_occurred", "emergent_occurred", "room_code", "destination_id"};
    static constexpr std::array<const char*, 3> CORELOOP_MISSION_ABANDON{"reason", "room_code", "destination_id"};
    static constexpr std::array<const char*, 3> CORELOOP_TASK_ASSIGNED{"task_id", "room_code", "destination_id"};
    // mission_timer sits second, which moves room_code one place later than in the task.assigned
    // list.
    static constexpr std::array<const char*, 4> CORELOOP_TASK_COMPLETE{"task_id", "mission_timer", "room_code", "destination_id"};
    static constexpr std::array<const char*, 4> CORELOOP_TASK_FAIL{"task_id", "mission_timer", "room_code", "destination_id"};
    static constexpr std::array<const char*, 4> COOPDYNAMICS_PARTY_TRY{"is_host", "can_create", "room_code", "is_public"};
    // is_host is third here but first in the party.try list.
    static constexpr std::array<const char*, 4> COOPDYNAMICS_PARTY_CREATED{"visibility", "room_code", "is_host", "is_public"};
    static constexpr std::array<const char*, 3> COOPDYNAMICS_PARTY_JOIN{"room_code", "is_host", "is_public"};
    static constexpr std::array<const char*, 2> COOPDYNAMICS_PARTY_LEAVE{"reason", "room_code"};
    static constexpr std::array<const char*, 2> COOPDYNAMICS_PARTY_STARTMISSION{"party_size", "room_code"};
    static constexpr std::array<const char*, 1> VID_IDENTITY_MODAL_VIEW{"entry_point"};
    static constexpr std::array<const char*, 1> VID_IDENTITY_MODAL_DISMISSED{"entry_point"};
    static constexpr std::array<const char*, 1> VID_IDENTITY_BADGE_VIEW{"entry_point"};
    static constexpr std::array<const char*, 1> VID_IDENTITY_BADGE_DISMISSED{"entry_point"};
    static constexpr std::array<const char*, 2> VID_IDENTITY_FLOW_START{"entry_point", "method"};
    // The outcome comes first, so entry_point and method move from first and second in the flow
    // start list to third and fourth.
    static constexpr std::array<const char*, 4> VID_IDENTITY_FLOW_RESULT{"result", "message", "entry_point", "method"};
    static constexpr std::array<const char*, 1> VID_SNAPSHOT_CONFLICT{"conflict_reason"};
    static constexpr std::array<const char*, 2> OP_APP_CRASH{"last_event", "uptime_s"};
    // Uses the key room_id, where the other lists that name a room use room_code; on the wire they
    // are different keys.
    static constexpr std::array<const char*, 2> OP_APP_ERROR{"room_id", "reason"};
    static constexpr std::array<const char*, 2> OP_NET_DISCONNECT{"scope", "reason"};
    static constexpr std::array<const char*, 2> CONNECTION_JOIN_FAILED{"reason", "room_code"};
    // This context is an ordinary parameter inside "key_props", unrelated to
    // TelemetryEvent::Context, whose members are written beside that object.
    static constexpr std::array<const char*, 3> RUNNER_CALLBACKS{"type", "room_code", "context"};
};

} // namespace Vellora::Telemetry
