#pragma once
// A reference to an action of an asset by "Map/Action" name or id, as designer data holds
// one. The lookup answers null when the asset or the action is missing. In content files
// a reference is written {"asset": "input/GameInput.inputactions.json", "action":
// "VirtualCursor/Move"} (or null); every reference to one file shares one asset instance
// per world, separate from assets the game loads itself.
#include "engine/core/Reflect.h"
#include "engine/input/InputActionAsset.h"

#include <memory>
#include <string>

namespace engine::input {

class InputActionReference {
public:
    InputActionReference() = default;
    InputActionReference(std::shared_ptr<InputActionAsset> asset, std::string actionNameOrId,
                         std::string assetPath = {})
        : asset_(std::move(asset)), action_(std::move(actionNameOrId)), assetPath_(std::move(assetPath)) {}

    InputAction* action() const { return asset_ ? asset_->FindAction(action_) : nullptr; }
    const std::shared_ptr<InputActionAsset>& asset() const { return asset_; }
    const std::string& actionNameOrId() const { return action_; }
    // The content path the asset came from; empty for an asset made or loaded otherwise.
    const std::string& assetPath() const { return assetPath_; }
    explicit operator bool() const { return action() != nullptr; }

private:
    std::shared_ptr<InputActionAsset> asset_;
    std::string action_;
    std::string assetPath_;
};

// The current world's shared instance of the action asset at a content path, loaded on
// first use; null with `why` set when the path or the file is bad.
std::shared_ptr<InputActionAsset> LoadContentInputActions(const std::string& contentPath, std::string& why);

} // namespace engine::input

namespace engine {

template <>
struct FieldCodec<input::InputActionReference> {
    static std::string Name() { return "engine::input::InputActionReference"; }
    static void Copy(input::InputActionReference& dst, const input::InputActionReference& src, CloneContext&) {
        dst = src;
    }
    static void ToJson(const input::InputActionReference& v, JsonOut out, WriteContext& ctx);
    static bool FromJson(input::InputActionReference& v, JsonIn j, ReadContext& ctx);
};

} // namespace engine
