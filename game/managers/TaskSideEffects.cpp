/*
 * Gives the field visitor the named fields of the side-effect assets. The subclasses here pass
 * through the base function first and then add their own, so the shared timing, strength and
 * precondition fields come out the same way for them.
 */
#include "game/managers/TaskSideEffects.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "game/managers/TaskDecks.h"

// A subclass without its own override exposes just these fields; one that gains a field needs an
// override that calls this too.
void BaseTaskSideEffectSO::Reflect(engine::FieldVisitor& v) {
    v("Duration", Duration);
    v("Value", Value);
    v("IsStackable", IsStackable);
    v("MinPlayers", MinPlayers);
    v("MaxPlayers", MaxPlayers);
    v("MinRoomsUnlocked", MinRoomsUnlocked);
    v("Delay", Delay);
    v("IsFoodQualityBuff", IsFoodQualityBuff);
}

void SicknessVirusSideEffectSo::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("TemperatureValue", TemperatureValue);
    v("OxygenValue", OxygenValue);
}

void EmergencyTaskSideEffectSo::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("TaskTable", TaskTable);
    v("Quantity", Quantity);
    v("TaskTime", TaskTime);
    v("RoomInteractablesOnly", RoomInteractablesOnly);
}

void SpawnObjectTaskSideEffectSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("Object", Object);
    v("Quantity", Quantity);
    v("SpawnAtPlayerPosition", SpawnAtPlayerPosition);
    v("IsBananaSpawnAfterTaskCompletion", IsBananaSpawnAfterTaskCompletion);
}
