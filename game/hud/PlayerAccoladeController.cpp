/*
 * Carries one replicated flag from the ape's summary events to the badge. On the peer with state
 * authority Spawned subscribes to the start and end events, and their handlers write IsShowing.
 * The change callback then either runs Show or raises HideAll. Show looks the award up afresh on
 * each call and does not wait for it, so the accolade results must be there by the time the flag
 * changes.
 */
#include "game/hud/PlayerAccoladeController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/mission/Accolades.h"
#include "game/player/PlayerController.h"

namespace Orvane::Hud {

void PlayerAccoladeController::Reflect(engine::FieldVisitor& v) {
    v("PlayerController", PlayerController);
    v("AccoladeImage", AccoladeImage);
    v("AccoladeText", AccoladeText);
    v("CanvasGroup", CanvasGroup);
    v("MoveThreshold", MoveThreshold);
    v("FadeInDuration", FadeInDuration);
    v("IdleTimeBeforeFadeIn", IdleTimeBeforeFadeIn);
    v("FadeOutDuration", FadeOutDuration);
    v("ShowMVP", ShowMVP);
    v("ShowAccolade", ShowAccolade);
    v("HideAll", HideAll);
}

void PlayerAccoladeController::Methods(engine::MethodList& m) {
    m("SetIsShowing", &PlayerAccoladeController::SetIsShowing);
    m("Show", &PlayerAccoladeController::Show);
    m("Hide", &PlayerAccoladeController::Hide);
}

void PlayerAccoladeController::Spawned() {
    HideAll.Invoke();
    if (!PlayerController.IsSet()) PlayerController = GetComponentInParent<::Player::PlayerController>();
    // The ape's own peer hears its summary begin and end.
    auto* ape = PlayerController.Get();
    // The flag prevents a second subscription if Spawned runs again before Despawned, and it tells
    // Despawned whether there is anything to remove.
    if (!ape || !HasStateAuthority() || listening) return;
    ape->OnSummaryStart += {this, &PlayerAccoladeController::OnSummaryStart};
    ape->OnSummaryEnd += {this, &PlayerAccoladeController::OnSummaryEnd};
    listening = true;
}

void PlayerAccoladeController::Despawned(engine::net::NetworkRunner*, bool) {
    if (!listening) return;
    // Cleared even when the ape is already gone, so that a later Spawned can subscribe again.
    listening = false;
    if (auto* ape = PlayerController.Get()) {
        ape->OnSummaryStart -= {this, &PlayerAccoladeController::OnSummaryStart};
        ape->OnSummaryEnd -= {this, &PlayerAccoladeController::OnSummaryEnd};
    }
}

void PlayerAccoladeController::OnSummaryStart() { SetIsShowing(true); }
void PlayerAccoladeController::OnSummaryEnd() { SetIsShowing(false); }

void PlayerAccoladeController::SetIsShowing(bool value) {
    // A bound event may call this while the network object is not valid or on a peer without state
    // authority. In both cases the replicated value stays as it is.
    if (IsValid() && HasStateAuthority()) IsShowing = value;
}

void PlayerAccoladeController::OnIsShowingChanged() {
    if (IsShowing.Get())
        Show();
    else
        HideAll.Invoke();
}

void PlayerAccoladeController::Hide() { HideAll.Invoke(); }

void PlayerAccoladeController::Show() {
    // Hiding comes first so that the early returns below do not leave a badge from an earlier call
    // on screen.
    HideAll.Invoke();
    idleTimer = 0;
    lastPosition = engine::Vector3(0, 0, 0);
    isVisible = false;
    auto* ape = PlayerController.Get();
    auto* awards = Accolades::AccoladeSystem::Instance();
    if (!ape || !ape->IsValid() || !awards || !awards->IsValid()) return;
    Accolades::PlayerAccoladeInfo info;
    if (!awards->PlayerAccolades.TryGet(ape->PlayerRef.Get(), info)) return;
    // The MVP badge takes precedence: a player who is MVP and also has an accolade to show gets
    // ShowMVP alone, and the image and text are not touched.
    if (info.IsMVP) {
        ShowMVP.Invoke();
        return;
    }
    if (!info.HasAccoladeToShow) return;
    ShowAccolade.Invoke();
    auto* manifest = awards->AccoladesManifestSO.Get();
    auto* accolade = manifest ? manifest->GetAccolade(info.AccoladeToShow) : nullptr;
    if (!accolade) return;
    if (auto* image = AccoladeImage.Get()) image->SetOverrideSprite(accolade->Sprite);
    if (auto* text = AccoladeText.Get()) text->SetText(KestrumGames::Localization::LocalizationUtilities::Translate(accolade->Name));
}

} // namespace Orvane::Hud
