/*
 * Flips an on/off state on left click or submit, fades a graphic with it, and keeps the toggles of
 * a group exclusive. A toggle stores its new state first and then asks its group to switch the
 * others off, which the group does by calling the same setter on each of them. Disabling a toggle
 * takes it out of the group's list, and enabling puts it back.
 */
#include "engine/ui/Toggle.h"

#include "engine/base/Exceptions.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine::ui {

void Toggle::SetGroup(ToggleGroup* value) {
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// With setMemberValue false only the registration changes. OnDisable passes null this way, so
// group_ survives for OnEnable to register with again.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue) {
    if (auto* old = group_.Get()) old->UnregisterToggle(this);
    // Set before registering, because RegisterToggle may turn this toggle on and Set then looks up
    // group_.
    if (setMemberValue) group_ = newGroup;
    if (newGroup && IsActive()) newGroup->RegisterToggle(this);
    if (newGroup && isOn_ && IsActive()) newGroup->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    isOn_ = value;
    if (auto* g = group_.Get(); g && g->isActiveAndEnabled() && IsActive()) {
        // With A on and switching off disallowed, turning A off finds no other toggle on, so A
        // returns to true and listeners are called with true. Turning B on stores B's state first,
        // so A's switch-off finds one on and stands.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (auto* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(group_.Get(), false);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

// Builds a new list of the live toggles, so callers can loop over it while callbacks register or
// unregister toggles.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (auto* t = r.Get()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    auto list = Toggles();
    if (std::find(list.begin(), list.end(), toggle) == list.end())
        throw ArgumentException("Toggle " + (toggle ? toggle->name() : std::string("null")) +
                                " is not part of ToggleGroup " + name());
    for (auto* other : list) {
        if (other == toggle) continue;
        if (sendCallback)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    auto list = Toggles();
    // Added before it may be switched on, because NotifyToggleOn throws for a toggle that is not
    // in the list.
    if (std::find(list.begin(), list.end(), toggle) == list.end()) toggles_.emplace_back(toggle);
    if (!allowSwitchOff && !AnyTogglesOn()) {
        toggle->SetIsOn(true);
        NotifyToggleOn(toggle);
    }
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto* t : Toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto* t : Toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto active = ActiveToggles();
    return active.empty() ? nullptr : active.front();
}

void ToggleGroup::EnsureValidState() {
    auto list = Toggles();
    if (!allowSwitchOff && !AnyTogglesOn() && !list.empty()) {
        list.front()->SetIsOn(true);
        NotifyToggleOn(list.front());
    }
    auto active = ActiveToggles();
    if (active.size() > 1) {
        // The earliest registered of the toggles that are on wins.
        Toggle* first = GetFirstActiveToggle();
        for (auto* t : active)
            if (t != first) t->SetIsOn(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    // Lifted during the loop, otherwise Set would turn the last toggle back on.
    bool old = allowSwitchOff;
    allowSwitchOff = true;
    for (auto* t : Toggles()) {
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = old;
}

} // namespace engine::ui
