/*
 * Keeps the nickname field and the region choice locked while the game manager has a runner,
 * deciding this again at each enable, and writes look sensitivity straight to the player
 * preferences.
 */
#include "game/frontend/OptionsUIController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "game/session/GameManager.h"

namespace Orvane::Frontend {

void OptionsUIController::Reflect(engine::FieldVisitor& v) {
    v("masterVol", masterVol);
    v("sfxVol", sfxVol);
    v("uiVol", uiVol);
    v("ambienceVol", ambienceVol);
    v("voiceVol", voiceVol);
    v("mouseSensitivity", mouseSensitivity);
    v("nicknameInput", nicknameInput);
    v("regionDropdown", regionDropdown);
}

void OptionsUIController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetSensitivity", &OptionsUIController::SetSensitivity);
}

void OptionsUIController::OnEnable() {
    auto* gm = Session::GameManager::Instance();
    // A missing game manager counts as being outside a session, so both controls stay editable
    // without one.
    const bool outsideSession = !gm || !gm->Runner();
    if (auto* field = nicknameInput.Get()) field->SetInteractable(outsideSession);
    if (auto* region = regionDropdown.Get()) region->SetInteractable(outsideSession);
}

void OptionsUIController::SetSensitivity(float value) {
    engine::PlayerPrefs::SetFloat(kSensitivityKey, value);
    // Saved at once rather than left for a normal exit, so the value survives a crash.
    engine::PlayerPrefs::Save();
}

} // namespace Orvane::Frontend
