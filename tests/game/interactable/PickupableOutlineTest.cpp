// An item's outline: the looking and the interest highlight show it in their own styles, and
// switching either off hides it.
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/presentation/OutlineMesh.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the highlight setters on the item and reads the result off the shell renderer, so a pass
// needs the item's link to its outline, the outline's renderer list and the property block to work
// together.
class PickupableOutline : public testkit::WorldFixture {};

TEST_F(PickupableOutline, LookingAndInterestEachDrawTheirOwnStyle) {
    auto* go = engine::GameObject::Create("Item");
    auto* item = go->AddComponent<Orvane::Pickupable::Pickupable>();
    auto* outline = go->AddComponent<Orvane::FX::OutlineMesh>();
    auto* shell = engine::GameObject::Create("Shell")->AddComponent<engine::render::MeshRenderer>();
    outline->outlineRenderers = {shell};
    outline->lookingColor = engine::Color(1, 0.5f, 0, 1);
    outline->lookingWidth = 3;
    outline->interestColor = engine::Color(0, 0, 1, 0.5f);
    outline->interestWidth = 1;
    item->outline = outline;

    struct Step {
        const char* what;
        bool looking; // which highlight is set
        bool on;
        engine::Color color;
        float width;
    };
    // The rows run in order on one item, each starting from the state the last one left. The third
    // row matters for that reason: the looking colour and width 3 must replace the interest style
    // written just before.
    const Step steps[] = {
        {"looking on", true, true, outline->lookingColor, 3},
        {"interest on", false, true, outline->interestColor, 1},
        {"looking again", true, true, outline->lookingColor, 3},
        {"interest off", false, false, outline->interestColor, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.looking) item->SetLookingHighlight(s.on);
        else item->SetInterestHighlight(s.on);
        EXPECT_EQ(shell->enabled(), s.on);
        // This follows the setter called last, not whether the outline is on: the last row expects
        // false with the renderer disabled.
        EXPECT_EQ(outline->IsLooking(), s.looking);
        engine::render::MaterialPropertyBlock block;
        shell->GetPropertyBlock(block);
        // Colour and width are expected even in the off row, so the interest style with width 1
        // must still be readable from the block after the renderer is disabled.
        EXPECT_EQ(block.GetColor("_OutlineColor"), s.color);
        EXPECT_FLOAT_EQ(block.GetFloat("_OutlineWidth"), s.width);
    }
}

} // namespace
