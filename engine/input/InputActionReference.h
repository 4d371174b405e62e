#pragma once
// A reference to an action of an asset by "Map/Action" name or id, as designer data holds
// one. The lookup answers null when the asset or the action is missing.
#include "engine/input/InputActionAsset.h"

#include <memory>
#include <string>

namespace engine::input {

class InputActionReference {
public:
    InputActionReference() = default;
    InputActionReference(std::shared_ptr<InputActionAsset> asset, std::string actionNameOrId)
        : asset_(std::move(asset)), action_(std::move(actionNameOrId)) {}

    InputAction* action() const { return asset_ ? asset_->FindAction(action_) : nullptr; }
    const std::shared_ptr<InputActionAsset>& asset() const { return asset_; }
    const std::string& actionNameOrId() const { return action_; }
    explicit operator bool() const { return action() != nullptr; }

private:
    std::shared_ptr<InputActionAsset> asset_;
    std::string action_;
};

} // namespace engine::input
