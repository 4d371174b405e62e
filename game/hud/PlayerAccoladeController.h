#pragma once
// The badge over an ape at the mission summary: the MVP badge, or the icon and name of the
// one accolade chosen for that player. The ape's own peer turns IsShowing on when its
// summary starts (and off when it ends); every peer fills and shows, or hides, the badge from
// the replicated accolade results when the change reaches it.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"

namespace Player {
class PlayerController;
}

namespace Orvane::Hud {

class PlayerAccoladeController : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerAccoladeController)
public:
    engine::net::Networked<bool> IsShowing{this, "IsShowing", false, &PlayerAccoladeController::OnIsShowingChanged};

    // The ape; when not authored, the one the badge sits on.
    engine::Ref<::Player::PlayerController> PlayerController;
    engine::Ref<engine::ui::Image> AccoladeImage;
    engine::Ref<engine::ui::TextComponent> AccoladeText;
    engine::Ref<engine::ui::CanvasGroup> CanvasGroup;
    float MoveThreshold = 0;
    float FadeInDuration = 0.25f;
    float IdleTimeBeforeFadeIn = 1;
    float FadeOutDuration = 0.5f;
    engine::EventList<> ShowMVP, ShowAccolade, HideAll;

    engine::Vector3 lastPosition{0, 0, 0};
    float idleTimer = 0;
    bool isVisible = false;

    // For editor bindings; only the state authority's write counts.
    void SetIsShowing(bool value);
    void Show();
    void Hide();

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    void OnIsShowingChanged();
    void OnSummaryStart();
    void OnSummaryEnd();
    bool listening = false;
};

} // namespace Orvane::Hud
