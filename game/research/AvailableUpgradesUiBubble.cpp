/*
 * Turns the number of affordable purchases into one of three looks: hidden at size zero, a count,
 * or an exclamation mark. Both visible looks restore the size measured in Awake and play the
 * animation; HideBubble zeroes the size and stops it. Start launches Pop, which waits, grows the
 * bubble and settles on a look from a fresh count. Unset text, size, sound and animation
 * references are skipped.
 */
#include "game/research/AvailableUpgradesUiBubble.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "game/research/ResearchUIBadgeController.h"
#include "game/utilities/EventBus.h"
#include "game/utilities/RectTweens.h"

#include <string>

int AvailableUpgradesUiBubble::AvailableUpgrades() const {
    return Orvane::Research::UI::CountAffordableWithSavedProgress(_ResearchConfig.Get());
}

void AvailableUpgradesUiBubble::SetText(const std::string& text) {
    if (auto* t = _Text.Get()) t->SetText(text);
}

void AvailableUpgradesUiBubble::SetSize(engine::Vector2 size) {
    if (auto* rt = _BubbleRT.Get()) rt->SetSizeDelta(size);
}

// Changes the text alone, so a hidden bubble stays at size zero, and a count of 0 is written as
// "0" instead of hiding it.
void AvailableUpgradesUiBubble::SetUpgradesCount() { SetText(std::to_string(AvailableUpgrades())); }

// Returns whether there was something to show, so the caller learns the outcome without counting
// again.
bool AvailableUpgradesUiBubble::CheckUpgradesCount() {
    const int total = AvailableUpgrades();
    if (total <= 0) {
        HideBubble();
        return false;
    }
    ShowAvailableUpgrades(total);
    return true;
}

void AvailableUpgradesUiBubble::ShowAvailableUpgrades(int available) {
    SetText(std::to_string(available));
    SetSize(_OriginalSizeDelta);
    if (auto* a = _AnimationPlayer.Get()) a->Play();
}

void AvailableUpgradesUiBubble::CheckUpgradesExclamation() {
    if (AvailableUpgrades() <= 0) HideBubble();
    else ShowExclamation();
}

void AvailableUpgradesUiBubble::ShowExclamation() {
    SetText("!");
    SetSize(_OriginalSizeDelta);
    if (auto* a = _AnimationPlayer.Get()) a->Play();
}

void AvailableUpgradesUiBubble::SetExclamationText() { SetText("!"); }

void AvailableUpgradesUiBubble::HideBubble() {
    SetText("X");
    SetSize(engine::Vector2(0, 0));
    if (auto* a = _AnimationPlayer.Get()) a->Stop();
}

void AvailableUpgradesUiBubble::Awake() {
    // The size has to be read before the next line zeroes it, or later shows would restore zero.
    if (auto* rt = _BubbleRT.Get()) _OriginalSizeDelta = rt->sizeDelta();
    SetSize(engine::Vector2(0, 0));
}

void AvailableUpgradesUiBubble::OnEnable() {
    EventBus::Subscribe(BusEvent::ResearchViewClosed, EventBus::Action(this, &AvailableUpgradesUiBubble::HideBubble));
}

void AvailableUpgradesUiBubble::OnDisable() {
    EventBus::Unsubscribe(BusEvent::ResearchViewClosed, EventBus::Action(this, &AvailableUpgradesUiBubble::HideBubble));
}

void AvailableUpgradesUiBubble::Start() { pop_ = StartCoroutine(Pop()); }

engine::Routine AvailableUpgradesUiBubble::Pop() {
    co_yield engine::WaitForSeconds(_WaitBeforePop);
    if (AvailableUpgrades() <= 0) co_return;
    if (auto* sfx = _PopSfx.Get()) sfx->Play();
    SetText("!");
    if (auto* rt = _BubbleRT.Get()) {
        engine::Coroutine grow = Orvane::Utilities::RectScaleTween::RectResize(rt, _OriginalSizeDelta, _PopDuration, _PopEase);
        // Only a running tween is waited for; if none started, ShowExclamation still sets the full
        // size below.
        if (grow.IsRunning()) co_yield grow;
    }
    // Counted again because progress may have changed while the bubble grew, which would make the
    // first answer stale.
    if (AvailableUpgrades() <= 0) HideBubble();
    else ShowExclamation();
}

// _OriginalSizeDelta has no entry here; Awake measures it from the bubble.
void AvailableUpgradesUiBubble::Reflect(engine::FieldVisitor& v) {
    v("_WaitBeforePop", _WaitBeforePop);
    v("_PopDuration", _PopDuration);
    v("_PopEase", _PopEase);
    v("_Text", _Text);
    v("_BubbleRT", _BubbleRT);
    v("_ResearchConfig", _ResearchConfig);
    v("_PopSfx", _PopSfx);
    v("_AnimationPlayer", _AnimationPlayer);
}

void AvailableUpgradesUiBubble::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetUpgradesCount", &AvailableUpgradesUiBubble::SetUpgradesCount);
    m("CheckUpgradesCount", &AvailableUpgradesUiBubble::CheckUpgradesCount);
    m("ShowAvailableUpgrades", &AvailableUpgradesUiBubble::ShowAvailableUpgrades);
    m("CheckUpgradesExclamation", &AvailableUpgradesUiBubble::CheckUpgradesExclamation);
    m("ShowExclamation", &AvailableUpgradesUiBubble::ShowExclamation);
    m("SetExclamationText", &AvailableUpgradesUiBubble::SetExclamationText);
    m("HideBubble", &AvailableUpgradesUiBubble::HideBubble);
}
