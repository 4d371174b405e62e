/*
 * Gives the input tests a world with registered input processors and in-memory preferences, plus
 * helpers that add devices and build the manager. A test calls MakeManager when it wants one and
 * then reads the two change lists, which fill in the order the events are raised.
 */
#pragma once
// A headless world with native devices and a live input manager; frames are stepped by
// hand so the detection freezes can be watched frame by frame.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputIcons.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"
#include "game/input/InputManager.h"
#include "game/input/InputProcessors.h"
#include "tests/engine/input/InputFixture.h"
#include "tests/support/WorldFixture.h"

namespace game_input_test {

using Kind = Orvane::Input::InputManager::InputDeviceType;

using input_test::Native;

class GameInputFixture : public testkit::WorldFixture {
protected:
    GameInputFixture() {
        Orvane::Input::RegisterInputProcessors();
        engine::PlayerPrefs::UseInMemoryStore();
        // A short delay lets displayed-device changes show within a few hand-stepped frames: eight
        // frames of 0.05 s cover it four times.
        input.icons().deviceChangeDelay = 0.1f;
    }

    Orvane::Input::InputManager* MakeManager() {
        auto* go = engine::GameObject::Create("InputManager");
        manager = go->AddComponent<Orvane::Input::InputManager>();
        // Subscribed after AddComponent returns, so whatever the manager raises while it is being
        // added is not in the lists.
        manager->OnActualInputDeviceTypeChanged += engine::Unowned([this](Kind k) { actualChanges.push_back(k); });
        manager->OnDisplayedInputDeviceTypeChanged += engine::Unowned([this](Kind k) { displayedChanges.push_back(k); });
        return manager;
    }

    template <class T>
    std::shared_ptr<T> Add(std::string product) {
        return input.AddDevice<T>("", Native(std::move(product)));
    }

    engine::input::InputSystem& input = engine::input::InputSystem::Of(world);
    Orvane::Input::InputManager* manager = nullptr;
    std::vector<Kind> actualChanges;
    std::vector<Kind> displayedChanges;
};

} // namespace game_input_test
