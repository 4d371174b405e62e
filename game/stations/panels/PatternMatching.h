#pragma once
// A code console and the symbol boards it points to. When a task is dealt every eligible board
// in the ship gets a random code, one of them is the real one, and the console shows only the
// name, colour and icon of that board's room. The player fetches the code, sets the console's
// keys (each steps through the symbol set) and presses Submit; every peer then lights each key
// right or wrong in turn, and the console's state authority judges: a correct code solves the
// task, a wrong one applies the configuration's side effects and the player may try again.
//
// Codes hold at most kMaxSymbols symbols (longer configurations are cut at set-up with a
// content error); a configuration without symbols leaves the console inert. The result
// announcement is accepted only from the console's state authority.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace engine::render {
class Material;
class Renderer;
} // namespace engine::render
namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

class PatternMatchingTaskSO : public BaseTaskSO {
    ENGINE_ASSET(PatternMatchingTaskSO)
public:
    struct SymbolMaterial {
        std::shared_ptr<engine::render::Material> Material;
        void Reflect(engine::FieldVisitor& v);
    };

    // Symbols in a code and keys in use.
    std::int32_t TotalLength = 0;
    std::vector<SymbolMaterial> Symbols;
    // Symbol 1 looks like an empty slot: an empty key steps to 2, and empty matches 1.
    bool IsFirstSymbolSameAsEmpty = false;
    std::vector<engine::Ref<Orvane::Map::RoomSO>> AllowedRooms;
    std::vector<engine::Ref<Orvane::Map::RoomSO>> NotAllowedRooms;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> TaskCompleteSideEffects;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> IncorrectSubmissionSideEffects;

    // The symbols of a usable set: at most 255, since a symbol is a byte.
    int SymbolCount() const;
    void Reflect(engine::FieldVisitor& v) override;
};

// Arrangements of symbol objects by code length.
class PatternMatchingSymbolLayout : public engine::Behaviour {
    ENGINE_COMPONENT(PatternMatchingSymbolLayout)
public:
    struct Layout {
        std::int32_t MinSymbols = 0;
        std::vector<engine::Ref<engine::Transform>> Transforms;
        std::int32_t NumColumns = 1;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<Layout> Layouts;

    std::int32_t CurrentLayout() const { return currentLayout; }
    // The last arrangement serving `totalLength`; none changes nothing.
    void Setup(int totalLength, const std::vector<engine::GameObject*>& symbols);
    void Reflect(engine::FieldVisitor& v) override;

private:
    std::int32_t currentLayout = 0;
};

namespace Orvane::Interactable {

class InteractableButtonComponent;

// One drawn symbol: a console key's or a board slot's.
class PatternMatchingSymbol : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PatternMatchingSymbol)
public:
    engine::net::Networked<std::int32_t> TaskIndex{this, "TaskIndex", 0};
    engine::net::Networked<std::uint8_t> Value{this, "Value", 0, &PatternMatchingSymbol::OnValueChangedRender};
    engine::net::Networked<bool> IsUnused{this, "IsUnused", false, &PatternMatchingSymbol::OnUnusedChangedRender};

    engine::Ref<engine::render::Renderer> Renderer;
    std::shared_ptr<engine::render::Material> EmptyMaterial;
    engine::EventList<> OnValueSet, OnValueCleared, OnUsed, OnUnused;

    void SetValue(std::int32_t taskIndex, std::uint8_t value);
    void SetUnused(bool value);
    // Runs `authorized` once this peer holds the symbol (its own handler, else its object's).
    void RequestAuthority(std::function<void()> authorized);

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnValueChangedRender();
    void OnUnusedChangedRender();
};

// One key of the console.
class PatternMatchingSymbolButton : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PatternMatchingSymbolButton)
public:
    engine::net::Networked<bool> IsUnused{this, "IsUnused", false, &PatternMatchingSymbolButton::OnUnusedChangedRender};

    engine::Ref<PatternMatchingSymbol> Symbol;
    engine::Ref<InteractableButtonComponent> Button;
    engine::EventList<> OnUsed, OnUnused, OnShowSuccess, OnShowFailure, OnHideResults;

    void SetUnused(bool value);
    // Steps the key to its next symbol: 1, 2, ..., count, 1, ...; never back to empty.
    void Click(std::int32_t taskIndex);
    void ShowResult(bool isSuccess);
    void HideResults() { OnHideResults.Invoke(); }
    std::uint8_t Value() const;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnUnusedChangedRender();
};

// A board in a room that shows a code.
class PatternMatchingSolutionComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PatternMatchingSolutionComponent)
public:
    engine::net::Networked<std::uint8_t> ValuesCount{this, "ValuesCount", 0, &PatternMatchingSolutionComponent::OnChangedRender};

    engine::Ref<Orvane::Map::RoomSO> Room;
    std::vector<engine::Ref<PatternMatchingSymbol>> Symbols;
    engine::Ref<PatternMatchingSymbolLayout> Layout;

    void SetSymbols(std::int32_t taskIndex, const std::vector<std::uint8_t>& values);
    void ResetSymbols(std::int32_t taskIndex);
    // The code the board shows now (its used slots).
    std::vector<std::uint8_t> ShownCode() const;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnChangedRender();
};

class PatternMatchingTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(PatternMatchingTaskComponent)
public:
    static constexpr int kMaxSymbols = 16;

    engine::net::NetworkLinkedList<std::uint8_t, kMaxSymbols> SolutionValues{this, "SolutionValues"};
    engine::net::Networked<std::int32_t> RoomConfigIndex{this, "RoomConfigIndex", -1, &PatternMatchingTaskComponent::OnRoomChangedRender};
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &PatternMatchingTaskComponent::OnActiveChangedRender};
    engine::net::Rpc<> Rpc_ShowResults{this, "Rpc_ShowResults", engine::net::RpcSources::StateAuthority,
                                       engine::net::RpcTargets::All, &PatternMatchingTaskComponent::OnShowResultsRpc};

    bool DisableInteractWhenNotActive = false;
    std::vector<engine::Ref<PatternMatchingSymbolButton>> Buttons;
    engine::Ref<::PatternMatchingSymbolLayout> Layout;
    engine::Ref<InteractableButtonComponent> SubmitButton;
    engine::Ref<engine::ui::Image> RoomIcon;
    engine::Ref<engine::ui::TextComponent> RoomText;
    float ResultPerSymbolDuration = 0.2f;
    // A gamepad player's grid over the used keys, each full row ending with Submit.
    engine::Ref<Orvane::Interactable::InteractableInputSelection> InteractableInputSelection;
    // The hint highlights: an extra material on the first key and on Submit.
    std::shared_ptr<engine::render::Material> highlightMaterial;
    engine::Ref<engine::render::Renderer> highlightedKeyRenderer;
    engine::Ref<engine::render::Renderer> submitRenderer;
    engine::EventList<> OnSubmitSuccess, OnSubmitFailed, OnActive, OnInactive;

    std::int32_t GetValue(std::uint16_t taskId) override;
    // The last task's configuration while idle, else the bound one.
    PatternMatchingTaskSO* GetConfig();
    bool IsShowingResults() const { return isShowingResults; }
    bool IsKeyHighlighted() const { return keyHighlighted; }
    bool IsSubmitHighlighted() const { return submitHighlighted; }
    // The hint: after a moment key `buttonIndex` is highlighted and pressed by itself, set to
    // `forcedValue`, so one real press shows the code's first symbol.
    void PhantomClick(int buttonIndex, std::uint8_t forcedValue);
    void HighlightKey();
    void UnhighlightKey();
    void HighlightSubmit();
    void UnhighlightSubmit();
    // The boards that got a code in the last set-up (on the master).
    const std::vector<engine::Ref<PatternMatchingSolutionComponent>>& PossibleSolutions() const { return possibleSolutions; }
    bool IsSymbolValueValid(std::uint8_t value, std::uint8_t other);
    bool AllButtonsEmpty();
    // Every key in use holds a symbol.
    bool AllButtonsClicked();
    void RegisterSolution(PatternMatchingSolutionComponent* board);
    void UnregisterSolution(PatternMatchingSolutionComponent* board);
    // Whether a whole multiple of cycleLength lies after previousTime and before currentTime.
    static bool RepeatingTimerJustTriggered(float previousTime, float currentTime, float cycleLength);

    void Awake() override;
    void Start() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    void SetupSolutions();
    void ResetButtons();
    void ResetSolutions();
    void RefreshButtonLayout();
    void SymbolClick(InteractableButtonComponent* button);
    void SubmitClick(InteractableButtonComponent* button);
    void ShowResults();
    void HideResults();
    void ResultsComplete(bool isValid);
    void OnShowResultsRpc();
    void OnRoomChangedRender();
    void OnActiveChangedRender();
    std::int32_t ConfigTaskIndex();
    // The symbol just before the code's first (wrapping to the last), so one press shows the
    // first; a random one without a code.
    std::uint8_t HintValue();
    engine::Routine PhantomClickRoutine(int buttonIndex, std::uint8_t forcedValue);

    std::vector<engine::Ref<PatternMatchingSolutionComponent>> allSolutions;
    std::vector<engine::Ref<PatternMatchingSolutionComponent>> possibleSolutions;
    std::vector<std::vector<std::uint8_t>> possibleSolutionValues;
    bool isShowingResults = false;
    float previousTime = 0, timeAtResultsSequenceStarted = 0, scheduledResultsSequenceEndTime = 0;
    int currentResultsButtonIndex = 0;
    std::vector<bool> results;
    engine::Ref<PatternMatchingTaskSO> prevTaskConfig;
    bool keyHighlighted = false, submitHighlighted = false, submitClicked = false;
    ButtonSelectionState selectionState;
};

} // namespace Orvane::Interactable
