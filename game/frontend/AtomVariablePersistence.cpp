/*
 * Keeps variables across runs through PlayerPrefs and ties them to widgets and events. The loader
 * fills its listed variables in Awake, then listens for changes; a pending save is written by
 * Update at intervals, by TrySave at once, and the owning loader also saves in OnDestroy. The
 * dropdown and slider controllers show a variable's value when enabled and write the user's choice
 * back into it, which is how a choice reaches the loader if it lists that variable. The last
 * controller polls a variable and raises an event when its value differs from the cached one.
 */
#include "game/frontend/AtomVariablePersistence.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/utilities/StringListSO.h"

namespace Orvane::Frontend {

namespace {
using namespace KestrumGames::Atoms;
struct LoaderSlot {
    engine::Ref<AtomVariablePersistenceLoader> loader;
};
LoaderSlot& Slot() { return engine::WorldStatic<LoaderSlot>(); }

// The key is the prefix plus the variable's own name, so renaming a variable loses its stored
// value, and two listed variables of the same name share one entry.
std::string KeyOf(const engine::Object& variable) { return std::string(AtomVariablePersistenceLoader::Prefix) + variable.name(); }
} // namespace

// ---- the loader

AtomVariablePersistenceLoader* AtomVariablePersistenceLoader::Inst() { return Slot().loader.Get(); }

void AtomVariablePersistenceLoader::Reflect(engine::FieldVisitor& v) {
    v("secondsBetweenSaveChecks", secondsBetweenSaveChecks);
    v("boolVariables", boolVariables);
    v("intVariables", intVariables);
    v("floatVariables", floatVariables);
    v("stringVariables", stringVariables);
}

void AtomVariablePersistenceLoader::Awake() {
    // A second loader leaves before it loads, subscribes or sets `owner_`, so its OnDestroy
    // neither saves nor touches the slot.
    if (auto* other = Inst(); other && other != this) {
        engine::Debug::LogWarning("Cannot have two AtomVariablePersistenceLoaders, destroying the this one and leaving original inst",
                                  this);
        engine::Object::Destroy(gameObject());
        return;
    }
    Slot().loader = this;
    owner_ = true;
    // Each variable's present value is the fallback, so one that was never stored keeps it. Bools
    // are stored as 1 or 0, and only 1 reads back as true.
    for (auto& ref : boolVariables)
        if (auto* b = ref.Get()) b->SetValue(engine::PlayerPrefs::GetInt(KeyOf(*b), b->Value() ? 1 : 0) == 1, true);
    for (auto& ref : intVariables)
        if (auto* i = ref.Get()) i->SetValue(engine::PlayerPrefs::GetInt(KeyOf(*i), i->Value()), true);
    for (auto& ref : floatVariables)
        if (auto* f = ref.Get()) f->SetValue(engine::PlayerPrefs::GetFloat(KeyOf(*f), f->Value()), true);
    for (auto& ref : stringVariables)
        if (auto* s = ref.Get()) s->SetValue(engine::PlayerPrefs::GetString(KeyOf(*s), s->Value()), true);
    // After loading, so that loading marks nothing for saving.
    auto follow = [this](auto& list) {
        for (auto& ref : list)
            if (auto* variable = ref.Get()) variable->Changed().AddListener({this, &AtomVariablePersistenceLoader::MarkPending});
    };
    follow(boolVariables);
    follow(intVariables);
    follow(floatVariables);
    follow(stringVariables);
}

void AtomVariablePersistenceLoader::Update() {
    const float now = engine::Time::time();
    // With an interval of 5 and the last check at 7, time 12 still returns and 12.1 goes on.
    if (now - lastSaveCheckTime <= secondsBetweenSaveChecks) return;
    // The interval restarts even when nothing is pending, so a change made just after a check
    // waits for the next one.
    lastSaveCheckTime = now;
    if (!isSavePending) return;
    isSavePending = false;
    Save();
}

// Writes a pending change without waiting for the interval, and leaves the time of the next check
// as it was.
void AtomVariablePersistenceLoader::TrySave() {
    if (!isSavePending) return;
    isSavePending = false;
    Save();
}

void AtomVariablePersistenceLoader::OnDestroy() {
    if (!owner_) return;
    // Saves without asking whether anything is pending, as no later Update will do it.
    Save();
    if (Inst() == this) Slot().loader = nullptr;
}

void AtomVariablePersistenceLoader::Save() {
    try {
        for (auto& ref : boolVariables)
            if (auto* b = ref.Get()) engine::PlayerPrefs::SetInt(KeyOf(*b), b->Value() ? 1 : 0);
        for (auto& ref : intVariables)
            if (auto* i = ref.Get()) engine::PlayerPrefs::SetInt(KeyOf(*i), i->Value());
        for (auto& ref : stringVariables)
            if (auto* s = ref.Get()) engine::PlayerPrefs::SetString(KeyOf(*s), s->Value());
        for (auto& ref : floatVariables)
            if (auto* f = ref.Get()) engine::PlayerPrefs::SetFloat(KeyOf(*f), f->Value());
    } catch (const std::exception& e) {
        engine::Debug::LogException(e, this);
    }
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Flush();
}

// ---- the dropdown

void AtomDropdownController::Reflect(engine::FieldVisitor& v) {
    v("Values", Values);
    v("CurrentValue", CurrentValue);
    v("SkipTranslation", SkipTranslation);
}

void AtomDropdownController::OnEnable() {
    try {
        _dropdown = gameObject()->GetComponent<engine::ui::Dropdown>();
        auto* dropdown = _dropdown.Get();
        if (!dropdown) return;
        // Without this, each enabling would append the same options again.
        dropdown->ClearOptions();
        const Utilities::StringListSO* values = Values.Get();
        if (!values || values->List().empty()) return;
        std::vector<std::string> texts;
        const auto& list = values->List();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].empty()) {
                engine::Debug::LogError(engine::Format("AtomDropdownController::OnEnable for {0}, the StringListSO has a null or empty value at index {1}",
                                                       gameObject()->name(), static_cast<int>(i)),
                                        this);
                continue;
            }
            // Translated once, while filling: after a change of language the old texts stay until
            // Rebuild or the next enabling.
            texts.push_back(SkipTranslation ? list[i] : KestrumGames::Localization::LocalizationUtilities::Translate(list[i]));
        }
        dropdown->AddOptions(texts);
        // The value is an index into the options, so they must be added first. The listener comes
        // last, so this call does not write back into the variable.
        if (auto* current = CurrentValue.Get()) dropdown->SetValue(current->Value());
        dropdown->onValueChanged.AddListener({this, &AtomDropdownController::OnValueChanged});
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::Format("AtomDropdownController::OnEnable Exception setting up: {0} \nException: {1}",
                                               gameObject()->name(), std::string(e.what())),
                                this);
    }
}

void AtomDropdownController::OnDisable() {
    if (auto* dropdown = _dropdown.Get()) dropdown->onValueChanged.RemoveListener({this, &AtomDropdownController::OnValueChanged});
}

void AtomDropdownController::Rebuild() {
    // The listener has to go before OnEnable adds it again, or one choice could be handled twice.
    OnDisable();
    OnEnable();
}

void AtomDropdownController::OnValueChanged(int index) {
    // Stores the position, not the text: choosing High from Low, Medium, High stores 2, so
    // reordering the list changes what a stored number selects.
    if (auto* current = CurrentValue.Get()) current->SetValue(index, true);
}

// ---- the slider

void AtomSliderController::Reflect(engine::FieldVisitor& v) { v("CurrentValue", CurrentValue); }

void AtomSliderController::OnEnable() {
    slider = gameObject()->GetComponent<engine::ui::Slider>();
    auto* s = slider.Get();
    if (!s) return;
    // Set before the listener is added, so showing the value does not count as the user moving the
    // slider.
    if (auto* current = CurrentValue.Get()) s->SetValue(current->Value());
    s->onValueChanged.AddListener({this, &AtomSliderController::OnValueChanged});
}

void AtomSliderController::OnDisable() {
    if (auto* s = slider.Get()) s->onValueChanged.RemoveListener({this, &AtomSliderController::OnValueChanged});
}

void AtomSliderController::OnValueChanged(float value) {
    if (auto* current = CurrentValue.Get()) current->SetValue(value, true);
}

// ---- changes as events

void VariableChangedActionController::Reflect(engine::FieldVisitor& v) {
    v("variable", variable);
    v("onChangedEvent", onChangedEvent);
    v("fireOnStart", fireOnStart);
}

namespace {
// Value equality of two boxed values of the atom kinds; none equals only none.
bool SameBoxed(const std::any& a, const std::any& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    // Types must match exactly, so int 1 and float 1 differ. It also means the casts of `b` below
    // cannot throw.
    if (a.type() != b.type()) return false;
    if (auto* x = std::any_cast<bool>(&a)) return *x == std::any_cast<bool>(b);
    if (auto* x = std::any_cast<int>(&a)) return *x == std::any_cast<int>(b);
    if (auto* x = std::any_cast<float>(&a)) return *x == std::any_cast<float>(b);
    if (auto* x = std::any_cast<std::string>(&a)) return *x == std::any_cast<std::string>(b);
    // A type outside these four does not even equal itself, so Update would take it as changed
    // every time.
    return false;
}
} // namespace

void VariableChangedActionController::OnEnable() {
    // Cached before any event, so the first Update compares with the value at enabling. A missing
    // variable is cached as an empty value.
    cachedValue = variable.Get() ? variable.Get()->BaseValue() : std::any();
    if (fireOnStart) FireEvent();
}

void VariableChangedActionController::Update() {
    std::any now = variable.Get() ? variable.Get()->BaseValue() : std::any();
    // Only the values at two successive polls are compared; a change that is undone between them
    // raises nothing.
    if (SameBoxed(now, cachedValue)) return;
    // Updated before the event, so if a handler changes the variable again, the next Update sees
    // that as a new change.
    cachedValue = std::move(now);
    FireEvent();
}

} // namespace Orvane::Frontend
