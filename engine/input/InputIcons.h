#pragma once
// What the input-icons helper offers the game: which device's prompts to show (detected
// from physical input, switched only after the new device has been in use for
// deviceChangeDelay seconds), stopping and restarting that detection, the action assets
// whose bindings carry the player's rebinds, and a store for those rebinds.
#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputAction;
class InputActionAsset;
class InputDevice;
class InputEventPtr;
class InputSystem;

class InputIcons {
public:
    explicit InputIcons(InputSystem& system) : system_(system) {}

    // The current world's helper.
    static InputIcons& Current();

    // Seconds a newly used device must keep being the latest before the switch.
    float deviceChangeDelay = 0.1f;
    // Actuation counted as use: button press point and analog (stick, trigger) length.
    float analogThreshold = 0.5f;
    // Pixels of mouse movement within one event counted as use.
    float mouseMoveThreshold = 2.0f;

    // Raised with the new device after the delay; with null when the detected device is removed.
    Event<InputDevice*> onDetectedDeviceChanged;
    InputDevice* detectedDevice() const;

    // While stopped no input changes the detected device; a pending switch is dropped.
    void StopDeviceDetection();
    void RestartDeviceDetection();
    bool isDetecting() const { return detecting_; }

    // The assets whose bindings hold the player's rebinds, in the order rebinds are read.
    std::vector<std::shared_ptr<InputActionAsset>> usedActionAssets;
    InputAction* FindActionById(std::string_view id) const;

    // Rebinds (binding overrides) of each used asset, kept in the player preferences under
    // RebindsKey(asset); PlayerPrefs::Save() writes them out.
    void SaveRebinds() const;
    // Saved rebinds that cannot be read are reported and leave the asset as it is.
    void LoadRebinds();
    static std::string RebindsKey(const InputActionAsset& asset);

private:
    friend class InputSystem;
    void OnEvent(const InputEventPtr& eventPtr, InputDevice& device);
    void Tick(double now);
    void OnDeviceRemoved(InputDevice& device);
    bool CountsAsUse(const InputEventPtr& eventPtr, const InputDevice& device) const;

    InputSystem& system_;
    bool detecting_ = true;
    std::weak_ptr<InputDevice> detected_;
    std::weak_ptr<InputDevice> pending_;
    double pendingSince_ = 0;
};

} // namespace engine::input
