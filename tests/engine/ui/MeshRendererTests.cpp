/*
 * Checks that a renderer's material array is its own: handing it to a second renderer, or editing
 * what the getter returned, changes nothing until the array is assigned back.
 */
#include "engine/render/MeshRenderer.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using render::Material;
using render::MeshRenderer;

using Materials = std::vector<std::shared_ptr<Material>>;

class MeshRendererTest : public testkit::WorldFixture {};

TEST_F(MeshRendererTest, EachRendererKeepsItsOwnMaterialArray) {
    auto hull = std::make_shared<Material>("Standard");
    auto glass = std::make_shared<Material>("Standard");
    auto paint = std::make_shared<Material>("Standard");
    auto* ship = GameObject::Create("ship")->AddComponent<MeshRenderer>();
    auto* twin = GameObject::Create("twin")->AddComponent<MeshRenderer>();
    ship->SetMaterials({hull, glass});
    twin->SetMaterials(ship->materials());

    // Changing the copy alone changes nothing; assigning it back changes this renderer only.
    auto slots = ship->materials();
    // Plain auto makes slots a vector of its own, whatever kind of reference the getter returns,
    // so this line cannot reach into ship.
    slots[1] = paint;
    EXPECT_EQ(ship->materials(), (Materials{hull, glass}));
    ship->SetMaterials(slots);
    EXPECT_EQ(ship->materials(), (Materials{hull, paint}));
    EXPECT_EQ(twin->materials(), (Materials{hull, glass}));
}

} // namespace
