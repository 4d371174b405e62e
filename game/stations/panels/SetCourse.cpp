/*
 * Turns slider positions into a chain of course segments and steps a ship along it, testing for
 * crashes and for the goal. SimUpdate advances the networked times and segment index, and Render
 * redraws segments, ship and obstacles from them. The drawing feeds back into the rules, because
 * the hit tests read the transforms that RefreshSimVisuals placed. PlaySim starts a flight and
 * ResetSim ends it, whatever the outcome. RefreshVisuals has to lay out the segments before
 * RefreshSimVisuals puts the ship on one. Nothing flies or is drawn until
 * OnTemplateIndexChangedRender has placed a map.
 */
#include "game/stations/panels/SetCourse.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/interactable/InteractableControls.h"
#include "game/mission/TaskSideEffects.h"
#include "game/stations/panels/PanelHelpers.h"
#include "game/utilities/Helpers.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

void SetCourseTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Templates", Templates);
    v("NumLives", NumLives);
    v("NoLivesSideEffects", NoLivesSideEffects);
}

namespace Orvane::Interactable {

using engine::Quaternion;
using engine::Vector3;

namespace {
float HeightOf(const engine::ui::RectTransform* rt) { return rt ? rt->rect().height : 0; }
// A segment's or track's position: its container's local position plus its own.
Vector3 MapPosition(const engine::Transform* t) {
    if (!t) return Vector3::zero;
    // Only the direct parent's position is added, without its rotation or scale. The methods that
    // place segments and obstacles subtract the same parent position, so the two have to change
    // together.
    return (t->parent() ? t->parent()->localPosition() : Vector3::zero) + t->localPosition();
}
// Start and end of a line: its centre -+ its rotation applied to half its height.
std::pair<Vector3, Vector3> LinePositions(const engine::ui::RectTransform* line) {
    const engine::Transform* t = line ? line->transform() : nullptr;
    const Vector3 centre = MapPosition(t);
    // For a height of 40 and no rotation this is (0, 20, 0), so a line centred on (10, 0, 0) runs
    // from (10, -20, 0) to (10, 20, 0). A missing line gives zero for both ends.
    const Vector3 u = t ? t->localRotation() * Vector3(0, HeightOf(line) / 2, 0) : Vector3::zero;
    return {centre - u, centre + u};
}
// Clamps before narrowing: 300 becomes 255 instead of wrapping to 44, and a negative number
// becomes 0.
std::uint8_t CourseByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }
float SqrDistance(Vector3 a, Vector3 b) {
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
} // namespace

// ---- template

void SetCourseTemplate::Obstacle::Reflect(engine::FieldVisitor& v) {
    v("Transform", Transform);
    v("LineTransform", LineTransform);
    v("Radius", Radius);
    v("Speed", Speed);
    v("Looping", Looping);
    v("Delay", Delay);
    v("StartPerc", StartPerc);
}

std::pair<float, bool> SetCourseTemplate::ObstacleProgress(const Obstacle& obstacle, float trackLength, float simTime) {
    // A track without length or an obstacle without speed stays where it starts.
    const float lap = obstacle.Speed > 0 && trackLength > 0 ? trackLength / obstacle.Speed : 0;
    // A track of 100 at speed 50 takes 2 seconds a lap. With a StartPerc of 0.25 and a Delay of 1,
    // 4 seconds of flight give 0.25 + 3 / 2 = 1.75: None stops at 1, Loop is at 0.75 of its second
    // lap, and PingPong is 0.75 of the way back from the end.
    float f = obstacle.StartPerc + (lap > 0 ? (simTime - obstacle.Delay) / lap : 0);
    f = std::max(f, 0.0f);
    switch (obstacle.Looping) {
    case LoopType::None: return {std::min(f, 1.0f), false};
    case LoopType::Loop: return {std::clamp(f - std::floor(f), 0.0f, 1.0f), false};
    case LoopType::PingPong: {
        const float n = std::floor(f);
        // Even laps run forwards and odd ones backwards. The fraction is measured from the end
        // where the lap began, so the caller has to swap start and end when this is true.
        const bool back = std::fmod(n, 2.0f) == 1.0f;
        return {std::clamp(f - n, 0.0f, 1.0f), back};
    }
    }
    // Reached for a Looping value outside the enumeration, which then behaves like None.
    return {std::clamp(f, 0.0f, 1.0f), false};
}

void SetCourseTemplate::ShowCrash() {
    if (auto* crash = CrashTransform.Get())
        if (auto* ship = ShipTransform.Get()) crash->SetLocalPosition(ship->localPosition());
    // Listeners run after the marker has been moved to the ship, so they find it at the point of
    // the crash.
    OnCrash.Invoke();
}

void SetCourseTemplate::Reflect(engine::FieldVisitor& v) {
    v("MaskTransform", MaskTransform);
    v("ShipTransform", ShipTransform);
    v("ShipRadius", ShipRadius);
    v("ShipSpeed", ShipSpeed);
    v("ShipEdgeBuffer", ShipEdgeBuffer);
    v("GoalTransform", GoalTransform);
    v("LineTransforms", LineTransforms);
    v("Obstacles", Obstacles);
    v("CrashTransform", CrashTransform);
    v("OnShowShip", OnShowShip);
    v("OnCrash", OnCrash);
}

// ---- console

SetCourseTaskSO* SetCourseTaskComponent::GetConfig() { return dynamic_cast<SetCourseTaskSO*>(GetTaskConfig()); }

// Spreads the guide over half a turn, with positions measured from its middle. For a guide of 100,
// -50 gives 180, 0 gives 270 and 25 gives 315. A position beyond the guide is not clamped here.
float SetCourseTaskComponent::HeadingDegrees(float position, float guideLength) {
    // The negated comparison catches NaN as well as zero and negative lengths. The fallback equals
    // the heading of a centred slider.
    if (!(guideLength > 0)) return 270;
    return (position + guideLength / 2) / guideLength * 180 + 180;
}

Quaternion SetCourseTaskComponent::ShipRotationFromSliderPosition(const InteractableSliderComponent* slider) const {
    if (!slider) return Quaternion::Euler(0, 0, 270);
    return Quaternion::Euler(0, 0, HeadingDegrees(slider->CurrentPosition.Get(), slider->GuideLength));
}

int SetCourseTaskComponent::SegmentCount() const {
    const SetCourseTemplate* map = template_.Get();
    return map ? static_cast<int>(map->LineTransforms.size()) : 0;
}

void SetCourseTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    for (const auto& s : Sliders)
        if (auto* slider = s.Get())
            slider->AddChangedPositionDeltaCallback(
                {this, [this](InteractableSliderComponent* moved, float diff) { OnSliderChangedPositionDelta(moved, diff); }});
    if (auto* submit = SubmitButton.Get())
        submit->AddWasPressedCallback({this, [this](InteractableButtonComponent*) {
            // Submit does not look at IsActive itself, so this test is what keeps a press from
            // starting a flight on a solved console.
            if (IsActive.Get()) Submit();
        }});
}

std::int32_t SetCourseTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::Flag(IsActive.Get()); }

void SetCourseTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    // Set before the configuration is checked, so the console is active even when it has no
    // configuration or no maps.
    IsActive = true;
    SetCourseTaskSO* config = ConfigAs<SetCourseTaskSO>();
    if (!config) return;
    if (config->Templates.empty()) {
        ReportContentBug("no maps");
        return;
    }
    TemplateIndex = Stations::Panels::DrawTemplateIndex(Runner(), config->Templates.size());
    CurrentLives = CourseByte(config->NumLives);
    ResetSliders();
    ResetSim();
}

void SetCourseTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    ResetSliders();
    ResetSim();
}

// Position 0 is the middle of a guide, so the segments end up in one straight line at heading 270.
void SetCourseTaskComponent::ResetSliders() {
    for (const auto& s : Sliders)
        if (auto* slider = s.Get()) slider->SetPosition(0);
}

// Adds the same change to each slider after the moved one in the list. If the second of three
// moves by 10, the third moves by 10 and the first stays. Nothing is passed on during a flight or
// without state authority.
void SetCourseTaskComponent::OnSliderChangedPositionDelta(InteractableSliderComponent* slider, float diff) {
    if (!HasStateAuthority() || IsSimPlaying.Get()) return;
    bool after = false;
    for (const auto& s : Sliders) {
        InteractableSliderComponent* other = s.Get();
        if (after && other) other->SetPosition(other->CurrentPosition.Get() + diff);
        // Set after the test above, so the moved slider does not receive its own change a second
        // time.
        if (other == slider) after = true;
    }
}

void SetCourseTaskComponent::Submit() {
    if (!IsSimPlaying.Get()) PlaySim();
}

void SetCourseTaskComponent::PlaySim() {
    if (!template_.Get() || !HasStateAuthority()) return;
    // ResetSim unlocks the sliders, so it has to come before the loop that locks them.
    ResetSim();
    for (const auto& s : Sliders)
        if (auto* slider = s.Get()) slider->InteractionDisabled = true;
    IsSimPlaying = true;
    SimTime = 0;
    CurrentSimLineIndex = 0;
    CurrentSimLineTime = 0;
    IsSimCrashed = false;
    SimCrashTime = 0;
}

// Ends a flight but leaves the sliders where they are, so after a crash the player can correct the
// same course. A peer without state authority just unlocks its sliders and redraws.
void SetCourseTaskComponent::ResetSim() {
    for (const auto& s : Sliders)
        if (auto* slider = s.Get()) slider->InteractionDisabled = false;
    if (HasStateAuthority()) {
        IsSimPlaying = false;
        SimTime = 0;
        CurrentSimLineIndex = 0;
        CurrentSimLineTime = 0;
        SimCrashTime = 0;
        IsSimCrashed = false;
    }
    ResetSimVisuals();
}

void SetCourseTaskComponent::ResetSimVisuals() {
    SetCourseTemplate* map = template_.Get();
    if (!map) return;
    // The positions set here last only on a map without segments, where RefreshSimVisuals returns
    // early. Otherwise it places the ship and the obstacles again from the networked times.
    if (auto* ship = map->ShipTransform.Get()) ship->SetLocalPosition(shipStartPos);
    for (const auto& obstacle : map->Obstacles) {
        auto* t = obstacle.Transform.Get();
        if (!t) continue;
        const auto [start, end] = LinePositions(obstacle.LineTransform.Get());
        const Vector3 at = start + (end - start) * std::clamp(obstacle.StartPerc, 0.0f, 1.0f);
        t->SetLocalPosition(at - (t->parent() ? t->parent()->localPosition() : Vector3::zero));
    }
    RefreshVisuals();
    RefreshSimVisuals();
}

void SetCourseTaskComponent::RefreshVisuals() {
    SetCourseTemplate* map = template_.Get();
    if (!map) return;
    // During a flight the ship's rotation is left to RefreshSimVisuals, which takes it from the
    // current segment. At rest the ship points along the first one.
    if (!IsSimPlaying.Get())
        if (auto* ship = map->ShipTransform.Get())
            ship->SetLocalRotation(ShipRotationFromSliderPosition(Sliders.empty() ? nullptr : Sliders[0].Get()));
    // The joint between two segments. A segment's centre lies half its height beyond the joint
    // along its heading, and the joint then moves on by the full height. With equal headings,
    // heights of 40 and 60 put the centres 20 and 70 along the line and the end at 100.
    Vector3 p = shipStartPos;
    for (size_t i = 0; i < map->LineTransforms.size() && i < Sliders.size(); ++i) {
        engine::ui::RectTransform* line = map->LineTransforms[i].Get();
        const Quaternion heading = ShipRotationFromSliderPosition(Sliders[i].Get());
        const float height = HeightOf(line);
        if (engine::Transform* t = line ? line->transform() : nullptr) {
            const Vector3 centre = p + heading * Vector3(0, height / 2, 0);
            t->SetLocalPosition(centre - (t->parent() ? t->parent()->localPosition() : Vector3::zero));
            t->SetLocalRotation(heading);
        }
        p = p + heading * Vector3(0, height, 0);
    }
}

void SetCourseTaskComponent::RefreshSimVisuals() {
    SetCourseTemplate* map = template_.Get();
    const int index = CurrentSimLineIndex.Get();
    if (!map || index < 0 || index >= SegmentCount()) return;
    const engine::ui::RectTransform* line = map->LineTransforms[static_cast<size_t>(index)].Get();
    const float length = HeightOf(line);
    if (auto* ship = map->ShipTransform.Get()) {
        const float duration = map->ShipSpeed > 0 ? length / map->ShipSpeed : 0;
        // A segment without length or a ship without speed counts as finished, which puts the ship
        // at the segment's end.
        const float t = duration > 0 ? std::clamp(CurrentSimLineTime.Get() / duration, 0.0f, 1.0f) : 1.0f;
        const auto [start, end] = LinePositions(line);
        ship->SetLocalPosition(start + (end - start) * t);
        if (line) ship->SetLocalRotation(line->transform()->localRotation());
    }
    for (const auto& obstacle : map->Obstacles) {
        auto* t = obstacle.Transform.Get();
        if (!t) continue;
        const auto [start, end] = LinePositions(obstacle.LineTransform.Get());
        const auto [f, back] = SetCourseTemplate::ObstacleProgress(obstacle, HeightOf(obstacle.LineTransform.Get()), SimTime.Get());
        // On the way back the fraction counts from the end: 0.75 on a track from 0 to 100 puts the
        // obstacle at 25.
        const Vector3 at = back ? end + (start - end) * f : start + (end - start) * f;
        t->SetLocalPosition(at - (t->parent() ? t->parent()->localPosition() : Vector3::zero));
    }
}

void SetCourseTaskComponent::SimUpdate(float deltaTime) {
    SetCourseTemplate* map = template_.Get();
    const int index = CurrentSimLineIndex.Get();
    if (!map || index < 0 || index >= SegmentCount()) return;
    // A crashed flight stands still, because neither time below advances while this branch
    // returns. SimCrashed has already taken the life, so zero lives here means the last one is
    // gone.
    if (IsSimCrashed.Get()) {
        SimCrashTime = SimCrashTime.Get() + deltaTime;
        if (SimCrashTime.Get() >= SimCrashDelay) {
            if (CurrentLives.Get() > 0) ResetSim();
            else NoLivesGameOver();
        }
        return;
    }
    const engine::Transform* shipTransform = map->ShipTransform.Get();
    // The tests use the position where the ship was last placed, before this step's time is added.
    const Vector3 s = shipTransform ? shipTransform->localPosition() : shipStartPos;
    if (const engine::ui::RectTransform* mask = map->MaskTransform.Get()) {
        const float w = mask->rect().width, h = mask->rect().height, b = map->ShipEdgeBuffer;
        // The mask is taken as centred on the origin. With a width of 200 and a buffer of 8 the
        // ship crashes once x passes 108 on either side.
        if (s.x < -b - w / 2 || s.x > w / 2 + b || s.y < -h / 2 - b || s.y > h / 2 + b) {
            SimCrashed();
            return;
        }
    }
    // The squared radii add; their sum is not squared.
    const float ship2 = map->ShipRadius * map->ShipRadius;
    // A ship radius of 16 and an obstacle radius of 12 give 256 + 144 = 400, so the two touch at a
    // distance of 20 or less, not 28. Obstacles come before the goal, so overlapping both is a
    // crash.
    for (const auto& obstacle : map->Obstacles)
        if (const engine::Transform* t = obstacle.Transform.Get())
            if (SqrDistance(s, MapPosition(t)) <= ship2 + obstacle.Radius * obstacle.Radius) {
                SimCrashed();
                return;
            }
    if (const engine::ui::RectTransform* goal = map->GoalTransform.Get()) {
        const float r = goal->rect().width / 2;
        if (SqrDistance(s, goal->transform()->localPosition()) <= ship2 + r * r) {
            SimReachedGoal();
            return;
        }
    }
    SimTime = SimTime.Get() + deltaTime;
    CurrentSimLineTime = CurrentSimLineTime.Get() + deltaTime;
    const float length = HeightOf(map->LineTransforms[static_cast<size_t>(index)].Get());
    // At speed 30 a segment of 60 is flown in 2 seconds. Time beyond that is dropped, as the next
    // segment starts at 0.
    if (CurrentSimLineTime.Get() >= (map->ShipSpeed > 0 ? length / map->ShipSpeed : 0)) {
        if (index + 1 < SegmentCount()) {
            CurrentSimLineIndex = index + 1;
            CurrentSimLineTime = 0;
        } else {
            // Running out of course without meeting the goal, like the timeout below, stops the
            // flight without costing a life.
            ResetSim();
            return;
        }
    }
    if (SimTime.Get() >= SimTimeout) ResetSim();
}

void SetCourseTaskComponent::SimCrashed() {
    OnShipCrashed.Invoke();
    IsSimCrashed = true;
    SimCrashTime = 0;
    // Zero is tested first, because 0 - 1 narrowed to a byte would give 255 lives.
    CurrentLives = static_cast<std::uint8_t>(CurrentLives.Get() > 0 ? CurrentLives.Get() - 1 : 0);
}

void SetCourseTaskComponent::SimReachedGoal() {
    OnGoalReached.Invoke();
    IsActive = false;
    // The flight still counts as playing here, so OnSliderChangedPositionDelta passes none of
    // these moves on.
    ResetSliders();
    ResetSim();
    EndInteract();
}

// IsActive stays set, so the task remains unsolved and the console can be tried again with its
// lives restored.
void SetCourseTaskComponent::NoLivesGameOver() {
    const SetCourseTaskSO* config = GetConfig();
    if (config) Stations::Panels::ApplySideEffects(*this, config->NoLivesSideEffects);
    CurrentLives = CourseByte(config ? config->NumLives : 0);
    ResetSliders();
    ResetSim();
    EndInteract();
}

void SetCourseTaskComponent::onInteractStart(PlayerInteractController*) { BeginGamepadSelection(InteractableInputSelection.Get()); }

void SetCourseTaskComponent::onInteractFinish() { DisableSelection(InteractableInputSelection.Get()); }

void SetCourseTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (!CanRunRules()) return;
    if (IsInteracting()) {
        DriveSelectedSlider(InteractableInputSelection.Get());
        if (auto* submit = SubmitButton.Get()) submit->BindingDown(TaskInput().IsTasksSubmitClicked());
    }
    // Kept outside the interaction test, so a flight goes on after the player has left the
    // console.
    if (IsSimPlaying.Get()) SimUpdate(TickDelta());
}

void SetCourseTaskComponent::Render() {
    Stations::StationInteractable::Render();
    if (!IsValidAndNotUnloading()) return;
    RefreshVisuals();
    if (IsSimPlaying.Get()) RefreshSimVisuals();
}

void SetCourseTaskComponent::OnActiveChangedRender() {
    if (IsActive.Get()) OnActive.Invoke();
    else OnInactive.Invoke();
}

void SetCourseTaskComponent::OnTemplateIndexChangedRender() {
    // Cleared first, so a failed placement leaves no map and the methods that check for one return
    // early.
    template_ = nullptr;
    const SetCourseTaskSO* config = GetConfig();
    const int index = TemplateIndex.Get();
    SetCourseTemplate* map = Stations::Panels::PlaceTemplateAs<SetCourseTemplate>(
        TemplateRoot.Get(), config ? config->Templates : std::vector<engine::Ref<engine::GameObject>>{}, index,
        [&] { ReportContentBug(fmt::format("map {} has no SetCourseTemplate", index)); });
    if (!map) return;
    template_ = map;
    // Read before the redraw below, which moves the ship. The chain of segments begins at this
    // point.
    if (auto* ship = map->ShipTransform.Get()) shipStartPos = ship->localPosition();
    RefreshVisuals();
    RefreshSimVisuals();
}

void SetCourseTaskComponent::OnCurrentLivesChangedRender() {
    // With 2 lives and 3 icons, icons 0 and 1 are shown and icon 2 is hidden.
    for (size_t i = 0; i < Lives.size(); ++i)
        if (auto* life = Lives[i].Get()) life->SetActive(static_cast<int>(i) < CurrentLives.Get());
}

void SetCourseTaskComponent::OnSimPlayingChangedRender() {
    SetCourseTemplate* map = template_.Get();
    if (!map) return;
    if (IsSimPlaying.Get()) {
        OnSimPlaying.Invoke();
        return;
    }
    OnSimPaused.Invoke();
    map->ShowShip();
    ResetSimVisuals();
}

void SetCourseTaskComponent::OnSimCrashedChangedRender() {
    SetCourseTemplate* map = template_.Get();
    // Clearing the flag shows nothing here; the ship comes back through ShowShip when the flight
    // stops.
    if (map && IsSimCrashed.Get()) map->ShowCrash();
}

void SetCourseTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("TemplateRoot", TemplateRoot);
    v("Sliders", Sliders);
    v("SubmitButton", SubmitButton);
    v("Lives", Lives);
    v("InteractableInputSelection", InteractableInputSelection);
    v("SimTimeout", SimTimeout);
    v("SimCrashDelay", SimCrashDelay);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
    v("OnSimPlaying", OnSimPlaying);
    v("OnSimPaused", OnSimPaused);
    v("OnGoalReached", OnGoalReached);
    v("OnShipCrashed", OnShipCrashed);
}

} // namespace Orvane::Interactable
