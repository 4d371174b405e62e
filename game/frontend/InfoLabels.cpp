/*
 * Fills text components with build and account details when they are enabled. The two build labels
 * write their text directly in OnEnable. The others share one path: UpdateLabel asks
 * ApplyReplacement whether to act, then GetReplacementString for the text, and the subclasses
 * override one or both.
 */
#include "game/frontend/InfoLabels.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/log/Log.h"
#include "engine/ui/TextComponent.h"
#include "game/session/AppConstants.h"
#include "vellora/VLManager.h"
#include "vellora/user/VelloraUserManager.h"

#include <cctype>

namespace Orvane::UI {

void BuildChangesetLabelSetter::Reflect(engine::FieldVisitor& v) {
    v("buildInfoManifest", buildInfoManifest);
    v("label", label);
}

void BuildChangesetLabelSetter::OnEnable() {
    auto* manifest = buildInfoManifest.Get();
    if (!manifest) {
        engine::Debug::LogError("BuildTimeInfoManifest reference missing on the main menu changeset label!", this);
        return;
    }
    auto* shown = label.Get();
    if (!shown) return;
    // The number is written first because the next step reads the label back and puts the version
    // in front: version 1.4 and changeset 812 give "1.4_812". With no positive number, the text
    // already in the label takes its place.
    if (manifest->PlasticChangesetNumber > 0) shown->SetText(std::to_string(manifest->PlasticChangesetNumber));
    const std::string version = engine::Application::version();
    if (!version.empty()) shown->SetText(version + "_" + shown->text());
}

} // namespace Orvane::UI

namespace Vellora::UI {

void BuildSpecialLabelSetter::Reflect(engine::FieldVisitor& v) { v("label", label); }

void BuildSpecialLabelSetter::OnEnable() {
    auto* shown = label.Get();
    // The warnings are logged even when no label is set. In other builds the label is emptied, so
    // text left in it from the scene does not show.
    if (Common::VLManager::BuildIsPlaytest()) {
        const std::string line(31, '@');
        engine::Debug::LogWarning(line);
        engine::Debug::LogWarning("THIS SHOULD NOT MAKE IT TO PRODUCTION");
        engine::Debug::LogWarning(line);
        if (shown) shown->SetText("Playtest Build ");
    } else if (shown) {
        shown->SetText("");
    }
}

} // namespace Vellora::UI

namespace Vellora {

void UpdateLabelWithString::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("runOnAwakeAndOnEnable", runOnAwakeAndOnEnable);
}

void UpdateLabelWithString::Awake() {
    if (runOnAwakeAndOnEnable) UpdateLabel();
}

void UpdateLabelWithString::OnEnable() {
    if (runOnAwakeAndOnEnable) UpdateLabel();
}

void UpdateLabelWithString::UpdateLabel() {
    auto* shown = text.Get();
    // An empty replacement means "leave the text alone", so a subclass cannot use this path to
    // clear a label.
    if (!shown || !ApplyReplacement()) return;
    const std::string replacement = GetReplacementString();
    if (!replacement.empty()) shown->SetText(replacement);
}

std::string UpdateLabelWithStringDeviceId::GetReplacementString() {
    std::string id = engine::PlayerPrefs::GetString("kZrtTelemetryPlayerId");
    // The fallback means this label is always overwritten, unlike the account id below, which may
    // come back empty.
    return id.empty() ? "(unknown device)" : id;
}

bool UpdateLabelWithStringQuibMode::ApplyReplacement() {
    auto* shown = text.Get();
    if (!shown) return false;
    std::string upper = shown->text();
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "on" and "On" match as well. Once the text reads "QUIB MODE" it no longer matches, so the
    // second run from OnEnable after Awake changes nothing.
    return upper == "ON";
}

std::string UpdateLabelWithStringVelloraId::GetReplacementString() {
    // Without a user manager the result is empty, and UpdateLabel keeps the present text.
    auto* account = Common::VelloraUserManager::Find();
    return account ? account->CurrentUser().id : std::string();
}

} // namespace Vellora
