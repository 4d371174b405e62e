/*
 * Checks a component that recolours a graphic by writing hue and saturation into a private copy of
 * its material. The fixture enables the object once image, material and target hue are in place,
 * and this makes the copy and writes it. The tests follow that copy: when target changes reach it,
 * how previews swap it for another material, and that it goes away with the component or the whole
 * object.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "framework/ui/UIHueShifter.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

using KestrumGames::UI::Common::UIHueShifter;
using engine::render::Material;

namespace {

class HueShifter : public testkit::WorldFixture {
protected:
    HueShifter() {
        auto* go = engine::GameObject::Create("Badge", false);
        image = go->AddComponent<engine::ui::Image>();
        art = std::make_shared<Material>("UI/HueShift");
        art->name = "BadgeArt";
        image->SetMaterial(art);
        shifter = go->AddComponent<UIHueShifter>();
        shifter->targetHueShiftDegrees = 120.0f;
        go->SetActive(true); // created: the private copy is made and written
    }
    // Read through the image, so this is the value in whichever material the graphic uses now.
    float Hue() const { return image->material()->GetFloat("_HueShift"); }
    float Saturation() const { return image->material()->GetFloat("_Saturation"); }

    engine::ui::Image* image = nullptr;
    UIHueShifter* shifter = nullptr;
    std::shared_ptr<Material> art;
};

} // namespace

TEST_F(HueShifter, WritesAPrivateCopyOfTheGraphicsMaterial) {
    auto copy = image->material();
    ASSERT_NE(copy, art);
    EXPECT_EQ(copy->name, "TEMP_BadgeArt");
    EXPECT_EQ(copy->shader(), "UI/HueShift");
    EXPECT_FLOAT_EQ(Hue(), 120.0f);
    EXPECT_FLOAT_EQ(Saturation(), 1.0f);
    EXPECT_FALSE(art->HasProperty("_HueShift")) << "the art's own material is untouched";

    // Authored or animated target changes apply in the next frame.
    shifter->targetHueShiftDegrees = -45.0f;
    // Assigning the field alone changes nothing yet; the frame that follows picks it up.
    EXPECT_FLOAT_EQ(Hue(), 120.0f);
    Frame();
    EXPECT_FLOAT_EQ(Hue(), -45.0f);
    EXPECT_EQ(image->material(), copy) << "one private copy";
}

TEST_F(HueShifter, SettersApplyAtOnceAndTheMaterialIsLeftAloneWhileTargetsHold) {
    shifter->SetSaturation(0.0f);
    EXPECT_FLOAT_EQ(Saturation(), 0.0f);
    // Written past the component, so any rewrite during the next three frames would replace the 5.
    image->material()->SetFloat("_Saturation", 5.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(Saturation(), 5.0f) << "no rewrite while current equals target";
    EXPECT_FLOAT_EQ(shifter->targetSaturation, 0.0f);
    shifter->SetHueShift(30.0f);
    EXPECT_FLOAT_EQ(Hue(), 30.0f);
    // Setting the hue writes both properties, so the 5 gives way to the target saturation of 0.
    EXPECT_FLOAT_EQ(Saturation(), 0.0f);
}

TEST_F(HueShifter, PreviewsSwapTheEditorMaterialBackAndForth) {
    auto editor = std::make_shared<Material>("UI/HueShift");
    shifter->editorMaterial = editor;
    shifter->ShowPreview(false);
    EXPECT_EQ(image->material(), editor);
    EXPECT_FALSE(shifter->IsShowingPreview());
    shifter->ShowPreview(true);
    EXPECT_NE(image->material(), editor);
    // The editor material was never given a name. A copy of the original art would be called
    // TEMP_BadgeArt, so this one was made from the editor material.
    EXPECT_EQ(image->material()->name, "TEMP_");
    EXPECT_FLOAT_EQ(Hue(), 120.0f);
}

TEST_F(HueShifter, DestroyingTheComponentDestroysThePrivateMaterial) {
    // A weak_ptr watches the copy without keeping it alive; a shared_ptr here would stop it from
    // ever expiring.
    std::weak_ptr<Material> copy = image->material();
    engine::Object::Destroy(shifter);
    Frame();
    EXPECT_TRUE(copy.expired());
    // The graphic falls back to the default material, not to the art it was given at first.
    EXPECT_EQ(image->material(), engine::ui::Graphic::defaultGraphicMaterial());
}

TEST_F(HueShifter, DestroyingTheWholeObjectReleasesThePrivateMaterialToo) {
    std::weak_ptr<Material> copy = image->material();
    engine::Object::Destroy(image->gameObject());
    Frame();
    // The image was destroyed with its object, so only the weak_ptr is looked at here.
    EXPECT_TRUE(copy.expired());
}
