/*
 * Builds the objects of a subtitle display in code and wires them to a SubtitleDisplay component.
 * SetupSubtitleDisplay finds a canvas, creates an inactive root, puts the background and the text
 * below it, assigns the references and activates the root last. Awake takes the same path when the
 * setting asks for it. Every call builds another display under the canvas.
 */
#include "game/audio/SubtitleDisplaySetup.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SubtitleDisplay.h"

namespace Orvane::Audio {

using engine::Vector2;
using engine::ui::RectTransform;

void SubtitleDisplaySetup::Reflect(engine::FieldVisitor& v) {
    v("setupOnAwake", setupOnAwake);
    v("targetCanvas", targetCanvas);
    v("displayName", displayName);
    v("backgroundColor", backgroundColor);
    v("textColor", textColor);
    v("fontSize", fontSize);
    v("fontStyle", fontStyle);
}

void SubtitleDisplaySetup::Awake() {
    if (setupOnAwake) SetupSubtitleDisplay();
}

namespace {
// A rectangle spanning the parent's anchors from `min` to `max`, inset by the offsets.
RectTransform* Band(const std::string& name, RectTransform* parent, Vector2 min, Vector2 max, Vector2 offsetMin,
                    Vector2 offsetMax) {
    auto* rect = RectTransform::Create(name, parent);
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
    rect->SetOffsetMin(offsetMin);
    rect->SetOffsetMax(offsetMax);
    return rect;
}
} // namespace

SubtitleDisplay* SubtitleDisplaySetup::SetupSubtitleDisplay() {
    engine::ui::Canvas* canvas = targetCanvas.Get();
    if (!canvas) canvas = engine::FindObjectOfType<engine::ui::Canvas>();
    if (!canvas) {
        engine::Debug::LogError("No Canvas found. Please create a Canvas first or assign one to targetCanvas.", this);
        return nullptr;
    }
    auto* parent = RectTransform::Of(canvas->gameObject());
    // The band covers the lowest 30 percent of the parent, less its offsets: on a parent 1000
    // units high it runs from y 50 to y 280.
    auto* root = Band(displayName, parent, Vector2(0, 0), Vector2(1, 0.3f), Vector2(50, 50), Vector2(-50, -20));
    root->gameObject()->SetActive(false); // wired before the display wakes
    root->gameObject()->AddComponent<engine::ui::CanvasGroup>();

    auto* background = Band("Background", root, Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0));
    background->gameObject()->AddComponent<engine::ui::Image>()->SetColor(backgroundColor);
    // This is the group the display fades, not the one on the root. The text container is a
    // sibling of the background, so its opacity does not follow this alpha.
    auto* backgroundGroup = background->gameObject()->AddComponent<engine::ui::CanvasGroup>();

    auto* container = Band("TextContainer", root, Vector2(0, 0), Vector2(1, 1), Vector2(20, 20), Vector2(-20, -20));
    auto* textRect = Band("SubtitleText", container, Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0));
    auto* text = textRect->gameObject()->AddComponent<engine::ui::Text>();
    text->SetPlainText("");
    text->SetFontSize(static_cast<float>(fontSize));
    text->SetFontStyle(fontStyle);
    text->SetColor(textColor);
    text->alignment = engine::ui::TextAnchor::MiddleCenter;
    text->SetEnableWordWrapping(true);
    textRect->gameObject()->AddComponent<engine::ui::CanvasGroup>();

    auto* display = root->gameObject()->AddComponent<SubtitleDisplay>();
    // The display writes the x offsets of this rectangle when it starts and when the input device
    // changes; the y offsets set above stay as they are.
    display->rectTransform = engine::Ref<RectTransform>(root);
    display->backgroundCanvasGroup = engine::Ref<engine::ui::CanvasGroup>(backgroundGroup);
    display->subtitleText = engine::Ref<engine::ui::TextComponent>(text);
    // SubtitleDisplay::Awake zeroes the background's alpha and empties the text through the
    // references assigned above, so they must be set before this call.
    root->gameObject()->SetActive(true);
    engine::Debug::Log("Subtitle display created: " + root->gameObject()->name(), this);
    return display;
}

} // namespace Orvane::Audio
