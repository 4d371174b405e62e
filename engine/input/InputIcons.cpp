/*
 * Picks the device whose prompts are shown and stores the player's rebinds. Input events reach
 * OnEvent, which asks CountsAsUse whether the player really used the device and, if so, makes it
 * the pending one. Tick later turns the pending device into the detected one once the delay has
 * passed, and OnDeviceRemoved clears either. Both devices are held weakly, so detection does not
 * keep a device alive.
 */
#include "engine/input/InputIcons.h"

#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputText.h"
#include "engine/input/Pointer.h"

namespace engine::input {

InputIcons& InputIcons::Current() { return InputSystem::Current().icons(); }

// A device can outlive its removal while others still hold it, so being alive is not enough: it
// must also still be added.
InputDevice* InputIcons::detectedDevice() const {
    auto d = detected_.lock();
    return d && d->added() ? d.get() : nullptr;
}

void InputIcons::StopDeviceDetection() {
    detecting_ = false;
    pending_.reset();
}

void InputIcons::RestartDeviceDetection() { detecting_ = true; }

InputAction* InputIcons::FindActionById(std::string_view id) const {
    for (const auto& asset : usedActionAssets) {
        if (!asset) continue;
        for (auto* map : asset->actionMaps())
            for (auto* action : map->actions())
                if (text::SameId(action->id(), id)) return action;
    }
    return nullptr;
}

// The key depends on the asset's name alone, so rebinds saved under an old name are not found
// after a rename.
std::string InputIcons::RebindsKey(const InputActionAsset& asset) { return "InputIcons.Rebinds." + asset.name(); }

void InputIcons::SaveRebinds() const {
    for (const auto& asset : usedActionAssets)
        if (asset) PlayerPrefs::SetString(RebindsKey(*asset), asset->SaveBindingOverridesAsJson());
}

void InputIcons::LoadRebinds() {
    for (const auto& asset : usedActionAssets) {
        if (!asset || !PlayerPrefs::HasKey(RebindsKey(*asset))) continue;
        // One unreadable entry is only logged, so the remaining assets still get their rebinds.
        try {
            asset->LoadBindingOverridesFromJson(PlayerPrefs::GetString(RebindsKey(*asset)));
        } catch (const std::exception& e) {
            Debug::LogWarning("Saved rebinds of '" + asset->name() + "' could not be read and are not applied: " +
                              e.what());
        }
    }
}

bool InputIcons::CountsAsUse(const InputEventPtr& eventPtr, const InputDevice& device) const {
    const auto* pointer = dynamic_cast<const Pointer*>(&device);
    for (const InputControl* c : device.allControls()) {
        if (c->valueType() != InputValueType::Float && c->valueType() != InputValueType::Vector2) continue;
        // Absolute positions change with warps and say nothing about use.
        if (c->name() == "position" || c->name() == "startPosition" || c->name() == "startTime") continue;
        if (c->parent() && c->parent()->name() == "position") continue;
        // Delta's x and y would be measured against analogThreshold, so a one-pixel move would
        // pass 0.5 and bypass mouseMoveThreshold.
        if (pointer && c->parent() == &pointer->delta()) continue; // the delta itself counts
        auto value = c->ReadValueFromEventAsInputValue(eventPtr);
        if (!value) continue;
        if (dynamic_cast<const ButtonControl*>(c)) {
            if (value->AsFloat() >= analogThreshold) return true;
            continue;
        }
        // With the default of 2 pixels, a mouse delta of (1,1) has length 1.41 and is ignored,
        // while (3,4) has length 5 and counts.
        float threshold = (pointer && c == &pointer->delta()) ? mouseMoveThreshold : analogThreshold;
        if (value->Magnitude() >= threshold) return true;
    }
    return false;
}

void InputIcons::OnEvent(const InputEventPtr& eventPtr, InputDevice& device) {
    if (!detecting_ || !device.native() || !eventPtr.IsStateOrDeltaStateEvent()) return;
    if (!CountsAsUse(eventPtr, device)) return;
    auto current = detected_.lock();
    if (current.get() == &device) {
        // Using the detected device again cancels a switch that was waiting.
        pending_.reset();
        return;
    }
    auto pending = pending_.lock();
    // Further input from the pending device keeps the first time stamp; resetting it would
    // postpone the switch for as long as the device is in use.
    if (pending.get() == &device) return;
    pending_ = device.shared_from_this();
    pendingSince_ = eventPtr.time();
}

void InputIcons::Tick(double now) {
    if (!detecting_) return;
    auto pending = pending_.lock();
    if (!pending) return;
    if (!pending->added()) {
        pending_.reset();
        return;
    }
    if (now - pendingSince_ + 1e-9 < double(deviceChangeDelay)) return;
    // Set before the listeners run, so detectedDevice() already returns the new device to them.
    detected_ = pending;
    pending_.reset();
    try {
        onDetectedDeviceChanged.Invoke(pending.get());
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

void InputIcons::OnDeviceRemoved(InputDevice& device) {
    if (pending_.lock().get() == &device) pending_.reset();
    if (detected_.lock().get() != &device) return;
    detected_.reset();
    try {
        onDetectedDeviceChanged.Invoke(nullptr);
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

} // namespace engine::input
