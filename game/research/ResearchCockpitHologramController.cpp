/*
 * Paints the ship hologram in the lobby: the cockpit and opened rooms get the default material,
 * the other rooms the locked one. Update polls at an interval, and Refresh packs the crew's
 * research into a bit mask and repaints only when it differs from the last one applied. OnEnable
 * and ForceRefresh discard the remembered mask, so the next refresh that has its materials paints
 * regardless.
 */
#include "game/research/ResearchCockpitHologramController.h"
#include "game/session/CrewResearch.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/render/RenderAssets.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PregameStateBehaviour.h"

namespace Orvane::Research {

namespace {

// Replaces the material in every slot, so a renderer with several changes as a whole. The list is
// written back only if a slot differed; a renderer without slots gets the material directly.
void ApplyMaterial(const engine::Ref<engine::render::Renderer>& ref, const std::shared_ptr<engine::render::Material>& m) {
    engine::render::Renderer* r = ref.Get();
    if (!r || !m) return;
    std::vector<std::shared_ptr<engine::render::Material>> slots = r->sharedMaterials();
    if (slots.empty()) {
        r->SetSharedMaterial(m);
        return;
    }
    bool changed = false;
    for (auto& slot : slots)
        if (slot != m) slot = m, changed = true;
    if (changed) r->SetSharedMaterials(std::move(slots));
}

} // namespace

// Bit 0 stands for the cockpit and is always set; the rooms take bits 1 to 7 in record order. With
// kitchen and cargo open the mask is 1 + 2 + 8 = 11.
int ResearchCockpitHologramController::BuildRoomStateMask(const ResearchProgressData& d) {
    int mask = 1;
    int bit = 1;
    for (const auto& room : ResearchProgressData::Rooms()) {
        if (d.*(room.member)) mask |= 1 << bit;
        ++bit;
    }
    return mask;
}

bool ResearchCockpitHologramController::InLobby() {
    const Session::GameManager* gm = Session::GameManager::Instance();
    const Mission::GameStateMachine* sm = gm ? Mission::MatchMachine(gm) : nullptr;
    return sm && dynamic_cast<const Mission::PregameStateBehaviour*>(sm->ActiveState()) != nullptr;
}

void ResearchCockpitHologramController::OnEnable() {
    nextPollTime = 0;
    wasInPregame = false;
    hasAppliedAtLeastOnce = false;
    // No real mask can equal this, as they run from 1 to 255.
    lastRoomStateMask = INT_MIN;
}

void ResearchCockpitHologramController::Update() {
    if (!InLobby()) {
        wasInPregame = false;
        return;
    }
    if (!wasInPregame) {
        // Makes the first poll after entering the lobby due at once, whatever was left of an
        // earlier interval.
        nextPollTime = 0;
        wasInPregame = true;
    }
    const float now = engine::Time::unscaledTime();
    if (now < nextPollTime) return;
    nextPollTime = now + pregamePollInterval;
    Refresh();
}

void ResearchCockpitHologramController::ForceRefresh() {
    if (!InLobby()) return;
    hasAppliedAtLeastOnce = false;
    lastRoomStateMask = INT_MIN;
    Refresh();
}

void ResearchCockpitHologramController::Refresh() {
    const Session::GameManager* gm = Session::GameManager::Instance();
    if (!gm || !defaultMaterial || !lockedMaterial) return;
    const ResearchProgressData d = Orvane::Session::CrewResearch(gm);
    const int mask = BuildRoomStateMask(d);
    if (hasAppliedAtLeastOnce && mask == lastRoomStateMask) return;
    ApplyMaterial(cockpit.roomRenderer, defaultMaterial);
    ApplyMaterial(cockpit.iconRenderer, defaultMaterial);
    // Must follow the order of ResearchProgressData::Rooms(), since index i picks both the
    // renderers and the flag.
    const RoomVisualReferences* rooms[] = {&kitchen, &medical, &cargo, &quarters, &botany, &mechanical, &engines};
    for (size_t i = 0; i < std::size(rooms); ++i) {
        const auto& m = d.*(ResearchProgressData::Rooms()[i].member) ? defaultMaterial : lockedMaterial;
        ApplyMaterial(rooms[i]->roomRenderer, m);
        ApplyMaterial(rooms[i]->iconRenderer, m);
    }
    // Recorded only after painting: the early return for a missing material leaves both fields
    // alone, so a later poll tries again.
    hasAppliedAtLeastOnce = true;
    lastRoomStateMask = mask;
}

void ResearchCockpitHologramController::Reflect(engine::FieldVisitor& v) {
    v("defaultMaterial", defaultMaterial);
    v("lockedMaterial", lockedMaterial);
    const std::pair<const char*, RoomVisualReferences*> rooms[] = {
        {"cockpit", &cockpit}, {"kitchen", &kitchen}, {"medical", &medical},       {"cargo", &cargo},
        {"quarters", &quarters}, {"botany", &botany}, {"mechanical", &mechanical}, {"engines", &engines}};
    // Row i names the two renderers of rooms[i] above, so both lists must keep the same order,
    // cockpit first.
    static const char* const roomNames[8][2] = {
        {"cockpitRoomRenderer", "cockpitIconRenderer"},       {"kitchenRoomRenderer", "kitchenIconRenderer"},
        {"medicalRoomRenderer", "medicalIconRenderer"},       {"cargoRoomRenderer", "cargoIconRenderer"},
        {"quartersRoomRenderer", "quartersIconRenderer"},     {"botanyRoomRenderer", "botanyIconRenderer"},
        {"mechanicalRoomRenderer", "mechanicalIconRenderer"}, {"enginesRoomRenderer", "enginesIconRenderer"}};
    for (int i = 0; i < 8; ++i) {
        v(roomNames[i][0], rooms[i].second->roomRenderer);
        v(roomNames[i][1], rooms[i].second->iconRenderer);
    }
    v("pregamePollInterval", pregamePollInterval);
}

} // namespace Orvane::Research
