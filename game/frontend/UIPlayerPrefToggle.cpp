/*
 * Polls the preference and touches the objects only when its truth value flips, after Start has
 * applied it once unconditionally.
 */
#include "game/frontend/UIPlayerPrefToggle.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"

namespace Orvane::Frontend {

void UIPlayerPrefToggle::Reflect(engine::FieldVisitor& v) {
    v("playerPref", playerPref);
    v("objectsWhenTrue", objectsWhenTrue);
    v("objectsWhenFalse", objectsWhenFalse);
}

void UIPlayerPrefToggle::Start() {
    // A preference that was not saved reads as 0, so the second set shows. Changing 1 to 2 later
    // counts as no change.
    cachedValue = engine::PlayerPrefs::GetInt(playerPref, 0) != 0;
    Apply();
}

void UIPlayerPrefToggle::Update() {
    const bool value = engine::PlayerPrefs::GetInt(playerPref, 0) != 0;
    if (value == cachedValue) return;
    cachedValue = value;
    Apply();
}

void UIPlayerPrefToggle::Apply() {
    for (auto& o : objectsWhenTrue)
        if (auto* go = o.Get()) go->SetActive(cachedValue);
    for (auto& o : objectsWhenFalse)
        if (auto* go = o.Get()) go->SetActive(!cachedValue);
}

} // namespace Orvane::Frontend
