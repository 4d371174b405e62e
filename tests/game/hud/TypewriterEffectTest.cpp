// A label typed out one UTF-16 unit at a time, and the HUD's stalled-ship line that types
// itself out.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/TypewriterEffect.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvane::Hud::TypewriterEffect;

class Typewriter : public testkit::GameWorldFixture {
protected:
    // Steps until the label shows `full`, noting each text it showed and the time typing took.
    std::vector<std::string> TypeOut(engine::ui::TextComponent* label, const std::string& full, float& seconds) {
        std::vector<std::string> shown;
        const float start = engine::Time::time();
        for (int frame = 0; frame < 2000 && (shown.empty() || shown.back() != full); ++frame) {
            Frame(0.01f);
            if (shown.empty() || shown.back() != label->text()) shown.push_back(label->text());
        }
        seconds = engine::Time::time() - start;
        return shown;
    }
};

TEST_F(Typewriter, TypesTheLabelsTextOneUtf16UnitAtATime) {
    auto* label = engine::ui::RectTransform::Create("Label")->gameObject()->AddComponent<engine::ui::Text>();
    const std::string full = "Go \xF0\x9F\x90\x92!"; // an ape outside the BMP: two units
    label->SetText(full);
    auto* typewriter = label->gameObject()->AddComponent<TypewriterEffect>();
    typewriter->typedTextLabel = label;
    typewriter->typingSpeed = 0.1f;
    float seconds = 0;
    const auto shown = TypeOut(label, full, seconds);
    // The first unit comes at once, as the routine starts.
    EXPECT_EQ(shown, (std::vector<std::string>{"G", "Go", "Go ", "Go \xF0\x9F\x90\x92", full}))
        << "half a surrogate pair never shows";
    EXPECT_EQ(typewriter->fullText, full);
    // Six units: the last appears after five waits of a tenth of a second, each ending on a frame.
    EXPECT_GE(seconds, 0.5f);
    EXPECT_LT(seconds, 0.6f);
}

TEST_F(Typewriter, TheHudsStalledShipLineTypesItselfOut) {
    engine::GameObject* hud = engine::AssetDatabase::LoadPrefab("prefabs/ui/Hud.prefab.json");
    ASSERT_NE(hud, nullptr);
    engine::Transform* stalled = nullptr;
    for (auto* t : hud->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject()->name() == "MissionTasksStalled") stalled = t;
    ASSERT_NE(stalled, nullptr);
    auto* canvas = engine::ui::RectTransform::Create("Canvas");
    canvas->SetSizeDelta({1920, 1080});
    engine::GameObject* row = engine::Instantiate(stalled->gameObject(), canvas->transform());
    row->SetActive(true);
    auto* caption = row->GetComponentInChildren<TypewriterEffect>(true);
    ASSERT_NE(caption, nullptr) << "the caption has the effect";
    auto* label = caption->typedTextLabel.Get();
    ASSERT_NE(label, nullptr);
    const std::string full = label->text();
    ASSERT_FALSE(full.empty());
    float seconds = 0;
    const auto shown = TypeOut(label, full, seconds);
    EXPECT_EQ(shown.front(), full.substr(0, 1));
    EXPECT_EQ(shown.back(), full);
    EXPECT_GT(shown.size(), full.size() / 2) << "typed, not shown at once";
}

} // namespace
