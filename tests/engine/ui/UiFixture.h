#pragma once
// A headless UI: an 800 x 600 screen, an overlay canvas with a graphic raycaster, and
// an event system whose input module reads a scripted input.
#include "engine/render/Screen.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptedUIInput.h"
#include "engine/ui/UIInputModule.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>

namespace ui_test {

using namespace engine;
using namespace engine::ui;

class UiFixture : public testkit::WorldFixture {
protected:
    UiFixture() {
        render::Screen::SetSize(800, 600);
        canvasRect = RectTransform::Create("Canvas");
        canvas = canvasRect->gameObject()->AddComponent<Canvas>();
        canvasRect->gameObject()->AddComponent<GraphicRaycaster>();
        auto* go = GameObject::Create("EventSystem");
        eventSystem = go->AddComponent<EventSystem>();
        module = go->AddComponent<UIInputModule>();
        input = std::make_shared<ScriptedUIInput>();
        module->SetInputSource(input);
        // Keep the mouse away from everything until a test moves it.
        input->MoveMouse({-1000, -1000});
    }

    // A rect under `parent` (the canvas by default) anchored at the parent's centre,
    // with its centre at `center` (parent-centre coordinates) and this size.
    RectTransform* Box(const std::string& name, Vector2 center, Vector2 size, RectTransform* parent = nullptr) {
        auto* rt = RectTransform::Create(name, parent ? parent : canvasRect);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        return rt;
    }
    // A box with an image that takes pointer hits.
    Image* Panel(const std::string& name, Vector2 center, Vector2 size, RectTransform* parent = nullptr) {
        return Box(name, center, size, parent)->gameObject()->AddComponent<Image>();
    }
    // Screen point of a canvas point given relative to the canvas centre.
    static Vector2 Screen(Vector2 fromCenter) { return Vector2(400, 300) + fromCenter; }

    RectTransform* canvasRect = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* eventSystem = nullptr;
    UIInputModule* module = nullptr;
    std::shared_ptr<ScriptedUIInput> input;
};

// Expects two vectors to agree within `tolerance` on every axis.
inline void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace ui_test
