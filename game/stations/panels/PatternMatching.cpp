/*
 * Runs a code console from the dealing of a task to the verdict, together with the boards and keys
 * it relies on. A symbol is a byte that counts from 1 into the configuration's set, with 0 for
 * empty; it is written under state authority, and change callbacks turn it into materials and
 * events. recalculateGoal clears the keys, hands codes to boards through authority requests and
 * copies one code into SolutionValues. Key presses then step the symbols, and Submit compares them
 * once into a list of results. Render plays that list out over time and passes the outcome to
 * ResultsComplete, which acts only on the state authority.
 */
#include "game/stations/panels/PatternMatching.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/animation/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/core/RoomSO.h"
#include "game/interactable/InteractableControls.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/stations/panels/PanelHelpers.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {
// Null while there is no TaskSystem instance, so callers test the result before using it.
TaskManifestSO* Manifest() {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks ? tasks->TaskManifestSO.Get() : nullptr;
}
// Index 0 stands for no task, which is what a symbol's TaskIndex holds by default. An index that
// leads to another kind of task also gives null, through the dynamic_cast.
PatternMatchingTaskSO* ConfigAtIndex(std::int32_t taskIndex) {
    TaskManifestSO* manifest = Manifest();
    return taskIndex > 0 && manifest ? dynamic_cast<PatternMatchingTaskSO*>(manifest->GetTask(taskIndex)) : nullptr;
}
bool Contains(const std::vector<engine::Ref<Orvane::Map::RoomSO>>& rooms, const Orvane::Map::RoomSO* room) {
    return std::any_of(rooms.begin(), rooms.end(), [room](const auto& r) { return r.Get() == room; });
}
} // namespace

// ---- configuration

void PatternMatchingTaskSO::SymbolMaterial::Reflect(engine::FieldVisitor& v) { v("Material", Material); }

int PatternMatchingTaskSO::SymbolCount() const { return std::min(static_cast<int>(Symbols.size()), 255); }

void PatternMatchingTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("TotalLength", TotalLength);
    v("Symbols", Symbols);
    v("IsFirstSymbolSameAsEmpty", IsFirstSymbolSameAsEmpty);
    v("AllowedRooms", AllowedRooms);
    v("NotAllowedRooms", NotAllowedRooms);
    v("TaskCompleteSideEffects", TaskCompleteSideEffects);
    v("IncorrectSubmissionSideEffects", IncorrectSubmissionSideEffects);
}

// ---- layout

void PatternMatchingSymbolLayout::Layout::Reflect(engine::FieldVisitor& v) {
    v("MinSymbols", MinSymbols);
    v("Transforms", Transforms);
    v("NumColumns", NumColumns);
}

// Scans from the end, so Layouts has to be sorted by rising MinSymbols for the closest fit to win.
// With minimums 1, 4 and 9 and a length of 6, the entry for 9 is skipped and the one for 4 is
// taken; in falling order the entry for 1 would win.
void PatternMatchingSymbolLayout::Setup(int totalLength, const std::vector<engine::GameObject*>& symbols) {
    for (int i = static_cast<int>(Layouts.size()) - 1; i >= 0; --i) {
        const Layout& layout = Layouts[static_cast<size_t>(i)];
        if (layout.MinSymbols > totalLength) continue;
        // Symbols and transforms pair up by index. A null on either side skips that pair without
        // shifting the rest, and symbols beyond the last transform stay where they are.
        for (size_t s = 0; s < symbols.size() && s < layout.Transforms.size(); ++s)
            if (symbols[s] && layout.Transforms[s].Get()) {
                symbols[s]->transform()->SetPosition(layout.Transforms[s]->position());
                symbols[s]->transform()->SetRotation(layout.Transforms[s]->rotation());
            }
        currentLayout = i;
        return;
    }
}

void PatternMatchingSymbolLayout::Reflect(engine::FieldVisitor& v) { v("Layouts", Layouts); }

namespace Orvane::Interactable {

// ---- symbol

void PatternMatchingSymbol::Spawned() {
    NetworkBehaviour::Spawned();
    // Draws the value the symbol already has, so its look does not wait for the first change.
    OnValueChangedRender();
}

// Off the state authority the call is dropped without a word, which is why callers that may lack
// it go through RequestAuthority first. TaskIndex has no change callback of its own: the redraw
// hangs on Value and reads TaskIndex to find the symbol set.
void PatternMatchingSymbol::SetValue(std::int32_t taskIndex, std::uint8_t value) {
    if (!HasStateAuthority()) return;
    TaskIndex = taskIndex;
    Value = value;
}

// A peer without authority writes nothing and only raises the event for the state it already has,
// so the local look still follows a layout refresh.
void PatternMatchingSymbol::SetUnused(bool value) {
    if (HasStateAuthority()) IsUnused = value;
    else OnUnusedChangedRender();
}

// With no handler on the object or above it, `authorized` never runs.
void PatternMatchingSymbol::RequestAuthority(std::function<void()> authorized) {
    ::AuthorityHandler* handler = GetComponent<::AuthorityHandler>();
    if (!handler) handler = GetComponentInParent<::AuthorityHandler>();
    // A refusal leaves the symbol as it was.
    if (handler) handler->RequestAuthority(std::move(authorized), nullptr);
}

// Values count from 1, so 3 draws Symbols[2]. Empty, a value past the set, an unknown task and a
// symbol without a material all end at EmptyMaterial; if that is not set either, the old material
// stays and no event is raised.
void PatternMatchingSymbol::OnValueChangedRender() {
    engine::render::Renderer* renderer = Renderer.Get();
    if (!renderer) return;
    const PatternMatchingTaskSO* config = ConfigAtIndex(TaskIndex.Get());
    const int value = Value.Get();
    if (config && value != 0 && value <= config->SymbolCount() && config->Symbols[static_cast<size_t>(value - 1)].Material) {
        renderer->SetSharedMaterial(config->Symbols[static_cast<size_t>(value - 1)].Material);
        OnValueSet.Invoke();
        return;
    }
    if (EmptyMaterial) {
        renderer->SetSharedMaterial(EmptyMaterial);
        OnValueCleared.Invoke();
    }
}

void PatternMatchingSymbol::OnUnusedChangedRender() {
    if (IsUnused.Get()) OnUnused.Invoke();
    else OnUsed.Invoke();
}

void PatternMatchingSymbol::Reflect(engine::FieldVisitor& v) {
    v("Renderer", Renderer);
    v("EmptyMaterial", EmptyMaterial);
    v("OnValueSet", OnValueSet);
    v("OnValueCleared", OnValueCleared);
    v("OnUsed", OnUsed);
    v("OnUnused", OnUnused);
}

// ---- key

std::uint8_t PatternMatchingSymbolButton::Value() const { return Symbol.Get() ? Symbol->Value.Get() : 0; }

void PatternMatchingSymbolButton::SetUnused(bool value) {
    if (HasStateAuthority()) IsUnused = value;
    else OnUnusedChangedRender();
}

// Does not ask for authority itself: the new value goes straight to SetValue, so it sticks only
// where this peer has state authority over the symbol.
void PatternMatchingSymbolButton::Click(std::int32_t taskIndex) {
    PatternMatchingSymbol* symbol = Symbol.Get();
    const PatternMatchingTaskSO* config = ConfigAtIndex(taskIndex);
    if (!symbol || !config) return;
    const int count = config->SymbolCount();
    const int v = symbol->Value.Get();
    // With four symbols a key goes 0, 1, 2, 3, 4, and then 5 % 5 = 0 is lifted to 1. If symbol 1
    // looks empty, the first press goes from 0 to 2, since a step to 1 would show no change. The
    // sum is done in int, so 255 + 1 does not wrap before the modulo.
    int next = v == 0 && config->IsFirstSymbolSameAsEmpty ? 2 : v + 1;
    next %= count + 1;
    if (next == 0) next = 1;
    symbol->SetValue(taskIndex, static_cast<std::uint8_t>(next));
}

void PatternMatchingSymbolButton::ShowResult(bool isSuccess) {
    if (isSuccess) OnShowSuccess.Invoke();
    else OnShowFailure.Invoke();
}

void PatternMatchingSymbolButton::OnUnusedChangedRender() {
    if (IsUnused.Get()) OnUnused.Invoke();
    else OnUsed.Invoke();
}

void PatternMatchingSymbolButton::Reflect(engine::FieldVisitor& v) {
    // Visited under a name that differs from the member's, so renaming the member must leave this
    // string alone.
    v("PatternMatchingSymbol", Symbol);
    v("Button", Button);
    v("OnUsed", OnUsed);
    v("OnUnused", OnUnused);
    v("OnShowSuccess", OnShowSuccess);
    v("OnShowFailure", OnShowFailure);
    v("OnHideResults", OnHideResults);
}

// ---- board

void PatternMatchingSolutionComponent::SetSymbols(std::int32_t taskIndex, const std::vector<std::uint8_t>& values) {
    // Each slot has its own authority, so the code is spread over separate requests. With six
    // slots and four values, slots 0 to 3 get symbols, while 4 and 5 are marked unused and keep
    // their old value.
    for (size_t i = 0; i < Symbols.size(); ++i) {
        PatternMatchingSymbol* slot = Symbols[i].Get();
        if (!slot) continue;
        // The callback holds a Ref, not the raw pointer, and checks it again, because the slot may
        // be gone by the time the request is granted.
        engine::Ref<PatternMatchingSymbol> ref(slot);
        const bool unused = i >= values.size();
        const std::uint8_t value = unused ? 0 : values[i];
        slot->RequestAuthority([ref, unused, taskIndex, value] {
            PatternMatchingSymbol* s = ref.Get();
            if (!s) return;
            s->SetUnused(unused);
            if (!unused) s->SetValue(taskIndex, value);
        });
    }
    // Only the count is replicated here; its change callback arranges the slots on each peer.
    if (HasStateAuthority()) ValuesCount = static_cast<std::uint8_t>(std::min<size_t>(values.size(), 255));
}

// Empties the symbols but leaves their unused marks and ValuesCount alone, so the board keeps its
// arrangement until the next code.
void PatternMatchingSolutionComponent::ResetSymbols(std::int32_t taskIndex) {
    for (const auto& slot : Symbols) {
        engine::Ref<PatternMatchingSymbol> ref = slot;
        if (PatternMatchingSymbol* s = slot.Get())
            s->RequestAuthority([ref, taskIndex] {
                if (PatternMatchingSymbol* me = ref.Get()) me->SetValue(taskIndex, 0);
            });
    }
}

// Used slots that are still empty appear as 0, so the result can hold zeros while authority
// requests are pending.
std::vector<std::uint8_t> PatternMatchingSolutionComponent::ShownCode() const {
    std::vector<std::uint8_t> out;
    for (const auto& slot : Symbols)
        if (const PatternMatchingSymbol* s = slot.Get())
            if (!s->IsUnused.Get()) out.push_back(s->Value.Get());
    return out;
}

void PatternMatchingSolutionComponent::OnChangedRender() {
    auto* layout = Layout.Get();
    if (!layout) return;
    std::vector<engine::GameObject*> objects;
    // Missing slots go in as null to keep each object on the index of its transform.
    for (const auto& slot : Symbols) objects.push_back(slot.Get() ? slot->gameObject() : nullptr);
    layout->Setup(ValuesCount.Get(), objects);
}

void PatternMatchingSolutionComponent::Reflect(engine::FieldVisitor& v) {
    v("Room", Room);
    v("Symbols", Symbols);
    v("Layout", Layout);
}

// ---- console

bool PatternMatchingTaskComponent::RepeatingTimerJustTriggered(float previousTime, float currentTime, float cycleLength) {
    // Written as a negated comparison so that a NaN length is turned away along with zero and
    // negative ones, before the division.
    if (!(cycleLength > 0)) return false;
    // Rounds previousTime up to a multiple and asks whether currentTime has passed it. With a
    // cycle of 0.5 and a previous time of 1.3, the multiple is 1.5: a current time of 1.6
    // triggers, 1.4 does not.
    return std::ceil(previousTime / cycleLength) * cycleLength < currentTime;
}

PatternMatchingTaskSO* PatternMatchingTaskComponent::GetConfig() {
    if (!IsActive.Get() && prevTaskConfig.Get()) return prevTaskConfig.Get();
    return dynamic_cast<PatternMatchingTaskSO*>(GetTaskConfig());
}

// Maps both a missing configuration and an unlisted one to 0, the index that ConfigAtIndex reads
// as no task.
std::int32_t PatternMatchingTaskComponent::ConfigTaskIndex() {
    const PatternMatchingTaskSO* config = GetConfig();
    const std::int32_t index = config ? config->GetTaskIndex() : 0;
    return index == TaskManifestSO::NotListed ? 0 : index;
}

void PatternMatchingTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    // All keys share one handler; SymbolClick finds the key again by comparing button pointers, so
    // each key needs a button of its own.
    for (const auto& key : Buttons)
        if (PatternMatchingSymbolButton* k = key.Get())
            if (auto* b = k->Button.Get()) b->AddWasPressedCallback({this, [this](InteractableButtonComponent* pressed) { SymbolClick(pressed); }});
    if (auto* submit = SubmitButton.Get())
        submit->AddWasPressedCallback({this, [this](InteractableButtonComponent* pressed) { SubmitClick(pressed); }});
}

// Collects the boards that exist at this moment; one that appears later takes part only if
// RegisterSolution is called for it.
void PatternMatchingTaskComponent::Start() {
    Stations::StationInteractable::Start();
    for (auto* board : engine::FindObjectsOfType<PatternMatchingSolutionComponent>()) RegisterSolution(board);
}

// Duplicates are refused because a board listed twice would be dealt two codes, and the first
// could be chosen as the answer although the second had replaced it on the board.
void PatternMatchingTaskComponent::RegisterSolution(PatternMatchingSolutionComponent* board) {
    if (!board) return;
    for (const auto& known : allSolutions)
        if (known.Get() == board) return;
    allSolutions.emplace_back(board);
}

void PatternMatchingTaskComponent::UnregisterSolution(PatternMatchingSolutionComponent* board) {
    std::erase_if(allSolutions, [board](const auto& b) { return b.Get() == board; });
}

bool PatternMatchingTaskComponent::checkCanInteract(PlayerInteractController*) {
    return !DisableInteractWhenNotActive || IsActiveTask();
}

std::int32_t PatternMatchingTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::Flag(IsActive.Get()); }

void PatternMatchingTaskComponent::recalculateGoal() {
    // Has to come first: while IsActive is false GetConfig prefers the last task's configuration,
    // and the keys would be sized and indexed for the old task.
    IsActive = true;
    TaskGoalValue = 1;
    ResetButtons();
    SetupSolutions();
    // Remembered on this peer so that resets and layout still find a configuration once the task
    // has ended.
    prevTaskConfig = GetConfig();
}

void PatternMatchingTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    // Cleared before the resets, which makes GetConfig fall back to prevTaskConfig: the keys and
    // boards of the ended task are cleaned up by its own length and index.
    IsActive = false;
    ResetButtons();
    ResetSolutions();
}

// Deals a separate random code to each eligible board, then draws one of those boards as the real
// one. possibleSolutions and possibleSolutionValues grow in step, so the drawn index addresses
// both the room and its code.
void PatternMatchingTaskComponent::SetupSolutions() {
    PatternMatchingTaskSO* config = ConfigAs<PatternMatchingTaskSO>();
    if (!config) return;
    const int count = config->SymbolCount();
    if (count == 0) {
        ReportContentBug("no symbols");
        return;
    }
    int length = config->TotalLength;
    if (length > kMaxSymbols || length < 0) {
        ReportContentBug(fmt::format("a code of {} symbols; codes hold 0 to {}", length, kMaxSymbols));
        // A length of 20 becomes 16 and -3 becomes 0. The bound is also the capacity of
        // SolutionValues, so the copy below fits.
        length = std::clamp(length, 0, kMaxSymbols);
    }
    const std::int32_t taskIndex = ConfigTaskIndex();
    engine::net::NetworkRNG rng = Stations::NewStationGenerator(Runner());
    possibleSolutions.clear();
    possibleSolutionValues.clear();
    std::vector<Map::RoomSO*> inactive;
    // Without a manager the list stays empty and no room counts as inactive.
    if (auto* manager = InteractablesManager::Instance()) inactive = manager->GetInactiveRooms();
    for (const auto& ref : allSolutions) {
        PatternMatchingSolutionComponent* board = ref.Get();
        if (!board || !board->Room.Get()) continue;
        const Map::RoomSO* room = board->Room.Get();
        if (std::find(inactive.begin(), inactive.end(), room) != inactive.end()) continue;
        // An empty AllowedRooms admits every room, and NotAllowedRooms wins over it in both
        // branches. With A and B allowed and B also refused, only A remains; with nothing listed
        // as allowed, everything but B does.
        if (config->AllowedRooms.empty()) {
            if (Contains(config->NotAllowedRooms, room)) continue;
        } else if (!Contains(config->AllowedRooms, room) || Contains(config->NotAllowedRooms, room)) {
            continue;
        }
        std::vector<std::uint8_t> code;
        // The draw covers 0 to count - 1 and is shifted by one, because 0 means empty. Five
        // symbols give values 1 to 5, and a code may repeat a symbol.
        for (int i = 0; i < length; ++i) code.push_back(static_cast<std::uint8_t>(rng.RangeExclusive(0, count) + 1));
        engine::Ref<PatternMatchingSolutionComponent> target(board);
        if (auto* handler = board->GetComponent<::AuthorityHandler>())
            handler->RequestAuthority(
                [target, taskIndex, code] {
                    if (auto* b = target.Get()) b->SetSymbols(taskIndex, code);
                },
                nullptr);
        possibleSolutions.push_back(target);
        // The code is kept here rather than read back from the board, whose slots change only once
        // authority is granted.
        possibleSolutionValues.push_back(code);
    }
    if (possibleSolutions.empty()) {
        engine::Debug::LogError("No valid solutions found", this);
        return;
    }
    const int chosen = rng.RangeExclusive(0, static_cast<int>(possibleSolutions.size()));
    SolutionValues.Clear();
    for (std::uint8_t v : possibleSolutionValues[static_cast<size_t>(chosen)]) SolutionValues.Add(v);
    const TaskManifestSO* manifest = Manifest();
    const Map::RoomSO* room = possibleSolutions[static_cast<size_t>(chosen)]->Room.Get();
    // The room is replicated as its index in the manifest, which each peer resolves for itself in
    // OnRoomChangedRender; -1 means no room.
    RoomConfigIndex = manifest ? static_cast<std::int32_t>(manifest->GetRoomIndex(room)) : -1;
}

void PatternMatchingTaskComponent::ResetButtons() {
    // Lets the Submit hint appear again for the new task.
    submitClicked = false;
    // The check avoids the warning that UnhighlightKey logs when there is nothing to remove.
    if (keyHighlighted) UnhighlightKey();
    RefreshButtonLayout();
    const PatternMatchingTaskSO* config = GetConfig();
    const int length = config ? std::clamp(config->TotalLength, 0, kMaxSymbols) : 0;
    const std::int32_t taskIndex = ConfigTaskIndex();
    for (int i = 0; i < length && i < static_cast<int>(Buttons.size()); ++i)
        if (PatternMatchingSymbol* symbol = Buttons[static_cast<size_t>(i)].Get() ? Buttons[static_cast<size_t>(i)]->Symbol.Get() : nullptr) {
            engine::Ref<PatternMatchingSymbol> ref(symbol);
            symbol->RequestAuthority([ref, taskIndex] {
                if (auto* s = ref.Get()) s->SetValue(taskIndex, 0);
            });
        }
}

// Works on the boards dealt by the last set-up. That list is not replicated, so on a peer that did
// not run the set-up this does nothing. Authority is asked for twice, first for the board here and
// then for each slot inside ResetSymbols.
void PatternMatchingTaskComponent::ResetSolutions() {
    const std::int32_t taskIndex = ConfigTaskIndex();
    for (const auto& ref : possibleSolutions)
        if (PatternMatchingSolutionComponent* board = ref.Get())
            if (auto* handler = board->GetComponent<::AuthorityHandler>()) {
                engine::Ref<PatternMatchingSolutionComponent> target(board);
                handler->RequestAuthority(
                    [target, taskIndex] {
                        if (auto* b = target.Get()) b->ResetSymbols(taskIndex);
                    },
                    nullptr);
            }
}

// Marks keys past the code length as unused, arranges the rest and rebuilds the gamepad grid from
// that arrangement. It runs on resets and whenever IsActive changes.
void PatternMatchingTaskComponent::RefreshButtonLayout() {
    const PatternMatchingTaskSO* config = GetConfig();
    const int length = config ? std::clamp(config->TotalLength, 0, kMaxSymbols) : 0;
    std::vector<engine::GameObject*> objects;
    for (size_t i = 0; i < Buttons.size(); ++i) {
        PatternMatchingSymbolButton* key = Buttons[i].Get();
        objects.push_back(key ? key->gameObject() : nullptr);
        if (key) key->SetUnused(static_cast<int>(i) >= length);
    }
    int columns = 1;
    if (auto* layout = Layout.Get()) {
        layout->Setup(length, objects);
        const int current = layout->CurrentLayout();
        // The index is checked because it is 0 even when Layouts is empty. The minimum of 1 keeps
        // the modulo below from dividing by zero.
        if (current >= 0 && current < static_cast<int>(layout->Layouts.size()))
            columns = std::max(1, layout->Layouts[static_cast<size_t>(current)].NumColumns);
    }
    if (auto* selection = InteractableInputSelection.Get()) {
        selection->Selectables.clear();
        int used = 0;
        for (size_t i = 0; i < Buttons.size() && static_cast<int>(i) < length; ++i) {
            PatternMatchingSymbolButton* key = Buttons[i].Get();
            if (!key) continue;
            selection->Selectables.emplace_back(key->Button.Get());
            // Counts keys actually added, so a missing one does not break the rows. Five keys in
            // three columns give K0 K1 K2 Submit, K3 K4, and the grid is one column wider than the
            // keys to make room for Submit.
            if ((used + 1) % columns == 0) selection->Selectables.emplace_back(SubmitButton.Get());
            ++used;
        }
        selection->NumColumns = columns + 1;
    }
}

void PatternMatchingTaskComponent::SymbolClick(InteractableButtonComponent* button) {
    // Keys are locked while results play, so the player cannot change an entry that has already
    // been compared.
    if (engine::Time::time() < scheduledResultsSequenceEndTime || !IsActive.Get()) return;
    const std::int32_t taskIndex = ConfigTaskIndex();
    for (const auto& ref : Buttons)
        if (PatternMatchingSymbolButton* key = ref.Get(); key && key->Button.Get() == button) {
            if (keyHighlighted) UnhighlightKey();
            key->Click(taskIndex);
            // Runs after the click so that the key just pressed counts. Once Submit has been
            // pressed the hint stays away until ResetButtons.
            if (!submitClicked && AllButtonsClicked()) HighlightSubmit();
            return;
        }
}

void PatternMatchingTaskComponent::onInteractStart(PlayerInteractController*) {
    // The hint is only for an untouched console; a player who comes back to a partly entered code
    // keeps the entry.
    if (AllButtonsEmpty()) PhantomClick(0, HintValue());
    BeginGamepadSelection(InteractableInputSelection.Get());
}

void PatternMatchingTaskComponent::onInteractFinish() { DisableSelection(InteractableInputSelection.Get()); }

void PatternMatchingTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (CanRunRules() && IsInteracting() && IsActive.Get())
        DriveSelectedButton(InteractableInputSelection.Get(), selectionState);
}

// With five symbols, a code starting with 3 gives 2, which one click turns into 3. A code starting
// with 1 gives 5, which wraps to 1 on the next click.
std::uint8_t PatternMatchingTaskComponent::HintValue() {
    const PatternMatchingTaskSO* config = GetConfig();
    const int count = config ? config->SymbolCount() : 0;
    if (count == 0) return 0;
    if (!SolutionValues.IsEmpty()) {
        const int first = SolutionValues.Get(0);
        return static_cast<std::uint8_t>(first <= 1 ? count : first - 1);
    }
    engine::net::NetworkRNG rng = Stations::NewStationGenerator(Runner());
    return static_cast<std::uint8_t>(rng.RangeInclusive(1, count));
}

void PatternMatchingTaskComponent::PhantomClick(int buttonIndex, std::uint8_t forcedValue) {
    StartCoroutine(PhantomClickRoutine(buttonIndex, forcedValue));
}

engine::Routine PatternMatchingTaskComponent::PhantomClickRoutine(int buttonIndex, std::uint8_t forcedValue) {
    co_yield engine::WaitForSeconds(0.6f);
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(Buttons.size())) co_return;
    PatternMatchingSymbolButton* key = Buttons[static_cast<size_t>(buttonIndex)].Get();
    if (!key) co_return;
    HighlightKey();
    // Sets the value directly instead of calling Click, because the hint has to land on a given
    // symbol and not on the next one.
    if (auto* symbol = key->Symbol.Get()) symbol->SetValue(ConfigTaskIndex(), forcedValue);
    // Held as a Ref across the wait and checked again afterwards, since the button may vanish
    // before its release is played.
    engine::Ref<InteractableButtonComponent> button(key->Button.Get());
    if (auto* b = button.Get()) {
        if (auto* a = b->animator.Get()) a->SetBool("IsDown", true);
        b->OnPressed.Invoke();
    }
    co_yield engine::WaitForSeconds(0.25f);
    if (auto* b = button.Get()) {
        if (auto* a = b->animator.Get()) a->SetBool("IsDown", false);
        b->OnReleased.Invoke();
    }
}

namespace {
// Adds a copy of `material` on top of the renderer's own.
void AddHighlight(engine::render::Renderer* renderer, const std::shared_ptr<engine::render::Material>& material) {
    if (!renderer || !material) return;
    auto materials = renderer->materials();
    materials.push_back(std::make_shared<engine::render::Material>(*material));
    renderer->SetMaterials(std::move(materials));
}
// Takes off the last material, relying on AddHighlight having put its copy there; another material
// pushed in between would be removed instead. A renderer's only material is left alone.
void RemoveHighlight(engine::render::Renderer* renderer) {
    if (!renderer) return;
    auto materials = renderer->materials();
    if (materials.size() <= 1) return;
    materials.pop_back();
    renderer->SetMaterials(std::move(materials));
}
} // namespace

void PatternMatchingTaskComponent::HighlightKey() {
    // A second copy would outlive the single removal, so a repeated call changes nothing.
    if (keyHighlighted) {
        engine::Debug::LogWarning("Key is already hightlighted", this);
        return;
    }
    AddHighlight(highlightedKeyRenderer.Get(), highlightMaterial);
    keyHighlighted = true;
}

void PatternMatchingTaskComponent::UnhighlightKey() {
    if (!keyHighlighted) {
        engine::Debug::LogWarning("Key is already not hightlighted", this);
        return;
    }
    RemoveHighlight(highlightedKeyRenderer.Get());
    keyHighlighted = false;
}

void PatternMatchingTaskComponent::HighlightSubmit() {
    // Silent, unlike HighlightKey, because repeated calls are normal: SymbolClick comes here on
    // each press while all used keys are filled and Submit has not been pressed.
    if (submitHighlighted) return;
    AddHighlight(submitRenderer.Get(), highlightMaterial);
    submitHighlighted = true;
}

void PatternMatchingTaskComponent::UnhighlightSubmit() {
    if (!submitHighlighted) {
        engine::Debug::LogWarning("Submit is already not hightlighted", this);
        return;
    }
    RemoveHighlight(submitRenderer.Get());
    submitHighlighted = false;
}

// Looks at all keys, not just the used ones. A value beyond the set counts as empty, and without a
// configuration the answer is true.
bool PatternMatchingTaskComponent::AllButtonsEmpty() {
    const PatternMatchingTaskSO* config = GetConfig();
    const int count = config ? config->SymbolCount() : 0;
    return std::none_of(Buttons.begin(), Buttons.end(), [count](const auto& k) {
        return k.Get() && k->Value() >= 1 && k->Value() <= count;
    });
}

bool PatternMatchingTaskComponent::AllButtonsClicked() {
    const PatternMatchingTaskSO* config = GetConfig();
    const int count = config ? config->SymbolCount() : 0;
    // Only the keys in use: the unused ones beyond the code stay empty.
    const size_t used = std::min(Buttons.size(), static_cast<size_t>(config ? std::clamp(config->TotalLength, 0, kMaxSymbols) : 0));
    // The test for used > 0 is needed because all_of is true for an empty range. A missing key
    // within the used ones makes the answer false.
    return used > 0 && std::all_of(Buttons.begin(), Buttons.begin() + static_cast<std::ptrdiff_t>(used), [count](const auto& k) {
               return k.Get() && k->Value() >= 1 && k->Value() <= count;
           });
}

void PatternMatchingTaskComponent::SubmitClick(InteractableButtonComponent*) {
    // Comes before the checks below, so even a press that is then ignored ends the hint.
    if (submitHighlighted) UnhighlightSubmit();
    submitClicked = true;
    if (engine::Time::time() < scheduledResultsSequenceEndTime || !IsActive.Get()) return;
    // A console without a playable code has nothing to judge.
    if (SolutionValues.IsEmpty()) return;
    ShowResults();
    Rpc_ShowResults();
}

void PatternMatchingTaskComponent::OnShowResultsRpc() {
    // The announcement targets all peers, and the authority has already begun in SubmitClick;
    // without this check its sequence would start over.
    if (!HasStateAuthority()) ShowResults();
}

bool PatternMatchingTaskComponent::IsSymbolValueValid(std::uint8_t value, std::uint8_t other) {
    const PatternMatchingTaskSO* config = GetConfig();
    // Where symbol 1 looks like an empty slot, a code symbol of 1 accepts an untouched key at 0,
    // as the player cannot tell them apart.
    if (config && config->IsFirstSymbolSameAsEmpty && value <= 1 && other <= 1) return true;
    return value == other;
}

// Compares everything up front and stores it, so later changes to the keys do not alter the
// verdict.
void PatternMatchingTaskComponent::ShowResults() {
    isShowingResults = true;
    const float now = engine::Time::time();
    previousTime = now;
    timeAtResultsSequenceStarted = now;
    currentResultsButtonIndex = 0;
    // One extra step keeps the last result visible before all are hidden: four symbols at 0.2
    // seconds end after 1 second. A duration of 0 ends at the next Render.
    scheduledResultsSequenceEndTime = now + ResultPerSymbolDuration * static_cast<float>(SolutionValues.Count() + 1);
    results.clear();
    for (int i = 0; i < SolutionValues.Count() && i < static_cast<int>(Buttons.size()); ++i) {
        const PatternMatchingSymbolButton* key = Buttons[static_cast<size_t>(i)].Get();
        results.push_back(IsSymbolValueValid(SolutionValues.Get(i), key ? key->Value() : 0));
    }
}

void PatternMatchingTaskComponent::Render() {
    Stations::StationInteractable::Render();
    if (!isShowingResults || !IsValidAndNotUnloading()) return;
    const float d = ResultPerSymbolDuration;
    const float now = engine::Time::time();
    // Tested first, so a frame long enough to pass the end skips the remaining lights; the verdict
    // is unaffected, as it comes from the stored results.
    if (now >= scheduledResultsSequenceEndTime) {
        HideResults();
    } else if (RepeatingTimerJustTriggered(previousTime, now, d)) {
        // The timer ticks on multiples of the absolute time, while the key index counts from the
        // start. With steps of 0.5 and a start at 10.2, the tick after 10.5 gives floor(0.3 / 0.5)
        // = 0 and the one after 11.0 gives 1.
        const int n = d > 0 ? Stations::TruncateToInt32(std::floor((now - timeAtResultsSequenceStarted) / d)) : 0;
        // Resumes at the last index reached, so a slow frame catches up on skipped keys and the
        // key shown last gets its event again. The range checks matter because n can run past the
        // final result during the extra step.
        for (int i = currentResultsButtonIndex; i <= n; ++i)
            if (i < static_cast<int>(Buttons.size()) && i < static_cast<int>(results.size()))
                if (PatternMatchingSymbolButton* key = Buttons[static_cast<size_t>(i)].Get()) key->ShowResult(results[static_cast<size_t>(i)]);
        currentResultsButtonIndex = n;
    }
    previousTime = now;
}

void PatternMatchingTaskComponent::HideResults() {
    if (!isShowingResults) return;
    for (const auto& key : Buttons)
        if (auto* k = key.Get()) k->HideResults();
    // Cleared before the verdict so that Render cannot deliver it twice.
    isShowingResults = false;
    ResultsComplete(std::find(results.begin(), results.end(), false) == results.end());
}

// Side effects and submit events happen on the state authority only. After a wrong code the task
// stays active and the keys keep their symbols, so the player can correct the entry.
void PatternMatchingTaskComponent::ResultsComplete(bool isValid) {
    if (!HasStateAuthority()) return;
    const PatternMatchingTaskSO* config = GetConfig();
    if (isValid) {
        if (config) Stations::Panels::ApplySideEffects(*this, config->TaskCompleteSideEffects);
        IsActive = false;
        OnSubmitSuccess.Invoke();
    } else {
        if (config) Stations::Panels::ApplySideEffects(*this, config->IncorrectSubmissionSideEffects);
        OnSubmitFailed.Invoke();
    }
    if (IsInteracting()) EndInteract();
}

void PatternMatchingTaskComponent::OnActiveChangedRender() {
    if (IsActive.Get()) OnActive.Invoke();
    else OnInactive.Invoke();
    // GetConfig may pick a different configuration once IsActive changes, so the keys in use are
    // worked out again.
    RefreshButtonLayout();
}

// Without a known room or a text component nothing is touched, and the previous room stays on
// display.
void PatternMatchingTaskComponent::OnRoomChangedRender() {
    const TaskManifestSO* manifest = Manifest();
    const Map::RoomSO* room = manifest && RoomConfigIndex.Get() >= 0 ? manifest->GetRoom(RoomConfigIndex.Get()) : nullptr;
    if (!room || !RoomText.Get()) return;
    RoomText->SetText(KestrumGames::Localization::LocalizationUtilities::Translate(room->RoomName));
    RoomText->SetColor(room->RoomColor);
    if (auto* icon = RoomIcon.Get()) {
        icon->SetSprite(room->RoomIcon);
        icon->SetColor(room->RoomColor);
    }
}

// The replicated members are not visited here; they register themselves with the component through
// their initialisers.
void PatternMatchingTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("DisableInteractWhenNotActive", DisableInteractWhenNotActive);
    v("Buttons", Buttons);
    v("Layout", Layout);
    v("SubmitButton", SubmitButton);
    v("InteractableInputSelection", InteractableInputSelection);
    v("highlightMaterial", highlightMaterial);
    v("highlightedKeyRenderer", highlightedKeyRenderer);
    v("submitRenderer", submitRenderer);
    v("RoomIcon", RoomIcon);
    v("RoomText", RoomText);
    v("ResultPerSymbolDuration", ResultPerSymbolDuration);
    v("OnSubmitSuccess", OnSubmitSuccess);
    v("OnSubmitFailed", OnSubmitFailed);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

} // namespace Orvane::Interactable
