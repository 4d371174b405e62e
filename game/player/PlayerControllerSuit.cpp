// The avatar's suit and the hands' requests: the mission's suit material in the crew colour,
// tool hits and the grab target of a station.
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerIKController.h"
#include "game/player/PlayerSystem.h"

namespace Player {

void PlayerController::MissionSuitEntry::Reflect(engine::FieldVisitor& v) {
    v("Mission", Mission);
    v("SuitMaterial", SuitMaterial);
}

// Chooses the source material, keeps a private copy of it for this avatar and writes the crew
// colour. Safe to repeat: a change of colour alone reuses the existing copy.
void PlayerController::RefreshSuitMaterialAndColor() {
    std::shared_ptr<engine::render::Material> source = defaultSuitMaterial;
    auto* gm = Orvane::Session::GameManager::Instance();
    auto settings = gm ? gm->GetMissionSettings() : std::nullopt;
    Orvane::Session::MissionSettingsSO* mission = settings ? settings->RawSettings() : nullptr;
    // Endless mode outranks the mission table, so an entry for such a mission has no effect.
    if (mission && mission->IsEndlessMode) {
        source = deepSpaceSuitMaterial;
    } else if (mission) {
        // The first entry with both the mission and a material wins. One without a material is
        // passed over, and with no match the default suit stays.
        for (const auto& entry : missionSuitMaps)
            if (entry.Mission.Get() == mission && entry.SuitMaterial) {
                source = entry.SuitMaterial;
                break;
            }
    }
    auto* system = PlayerSystem::Instance();
    float shift = system && system->ColorMap.IsAlive() ? system->ColorMap->GetColor(ColorIndex.Get()) : 0.0f;

    // The copy is rebuilt only when the source changes. Working on a copy keeps this ape's colour
    // out of the source material, which others may share.
    if (source != lastSourceSuitMaterial) {
        runtimeSuitMaterialInstance.reset();
        lastSourceSuitMaterial = source;
        if (source) runtimeSuitMaterialInstance = std::make_shared<engine::render::Material>(*source);
    }
    for (const auto& ref : suitRenderers) {
        engine::render::Renderer* renderer = ref.Get();
        if (!renderer) continue;
        auto materials = renderer->sharedMaterials();
        if (runtimeSuitMaterialInstance && !materials.empty()) {
            // Only the first slot carries the suit; the remaining slots are handed back unchanged.
            materials[0] = runtimeSuitMaterialInstance;
            renderer->SetSharedMaterials(materials);
        }
        // The list is read again after the swap, so the new copy in the first slot receives the
        // shift as well.
        for (const auto& material : renderer->sharedMaterials())
            if (material) material->SetFloat(colorShiftString, shift);
    }
}

// The remembered source must go together with the copy; otherwise the next refresh would see an
// unchanged source and build no new copy.
void PlayerController::cleanupRuntimeSuitMaterial() {
    runtimeSuitMaterialInstance.reset();
    lastSourceSuitMaterial.reset();
}

void PlayerController::OnMissionSettingsChangedRender() { RefreshSuitMaterialAndColor(); }

// Can be called repeatedly: the same manager is not subscribed twice, and a new one first releases
// the old.
void PlayerController::registerMissionSettingsListener() {
    auto* gm = Orvane::Session::GameManager::Instance();
    if (!gm || missionSettingsSource.Get() == gm) return;
    unregisterMissionSettingsListener();
    gm->OnMissionSettingsChangedEvent += {this, &PlayerController::OnMissionSettingsChangedRender};
    missionSettingsSource = gm;
}

void PlayerController::unregisterMissionSettingsListener() {
    // If the manager no longer exists there is nothing to detach from, and only the reference is
    // cleared.
    if (auto* gm = missionSettingsSource.Get())
        gm->OnMissionSettingsChangedEvent -= {this, &PlayerController::OnMissionSettingsChangedRender};
    missionSettingsSource = nullptr;
}

// Without an interact controller the hit is silently dropped.
void PlayerController::HitWithPickupable(PlayerController* playerController) {
    if (auto* hands = InteractController()) hands->HitWithPickupable(playerController);
}

void PlayerController::SetGrabIKTarget(engine::Transform* target, IKGrabType type) {
    if (auto* ik = playerIKController.Get()) ik->SetGrabIKTarget(target, type);
}

} // namespace Player
