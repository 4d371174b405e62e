#pragma once
// The galley under test: the items fixture's peers and apes, with the authored galley content
// (tags, ingredients, recipes, item and station prefabs) added to every peer's task manifest.
#include "tests/game/interactable/ItemsFixture.h"
#include "tests/game/stations/ConsoleFixture.h"

#include "engine/core/Time.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableWheel.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/galley/ChoppingBlockComponent.h"
#include "game/stations/galley/CookingStation.h"
#include "game/stations/galley/HeatStations.h"
#include "game/stations/galley/PlatingStationTaskComponent.h"
#include "game/stations/galley/Recipes.h"
#include "game/stations/galley/ShootHoops.h"

#include <map>

namespace galley_test {

using engine::Vector3;
using engine::net::NetworkId;
namespace I = Orvane::Interactable;
namespace P = Orvane::Pickupable;

inline const char* const kTags[] = {"Tomato", "Noodles", "Raw", "Chopped", "Boiled", "Fried"};
inline const char* const kRecipes[] = {"TomatoSalad", "NoodleBowl", "FriedTomato"};

struct Galley : items_test::Ship {
    testkit::ScopedPrefab tomato{"prefabs/items/galley/Tomato.prefab.json"};
    testkit::ScopedPrefab noodles{"prefabs/items/galley/Noodles.prefab.json"};
    testkit::ScopedPrefab prepared{"prefabs/items/galley/PreparedTomato.prefab.json"};
    testkit::ScopedPrefab ball{"prefabs/items/galley/Basketball.prefab.json"};
    testkit::ScopedPrefab block{"prefabs/galley/ChoppingBlock.prefab.json"};
    testkit::ScopedPrefab pot{"prefabs/galley/BoilingPot.prefab.json"};
    testkit::ScopedPrefab pan{"prefabs/galley/FryingPan.prefab.json"};
    testkit::ScopedPrefab plate{"prefabs/galley/PlatingStation.prefab.json"};
    testkit::ScopedPrefab poster{"prefabs/galley/RecipePoster.prefab.json"};
    testkit::ScopedPrefab hoop{"prefabs/galley/Hoop.prefab.json"};

    explicit Galley(int peers = 2) : items_test::Ship((Orvane::Stations::RegisterStationTypes(), peers)) {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                TaskManifestSO* m = content[static_cast<size_t>(i)].manifest;
                for (const char* t : kTags) m->PickupableTags.emplace_back(Tag(t));
                for (const char* r : kRecipes) m->Tasks.emplace_back(Recipe(r));
                m->Tasks.emplace_back(engine::AssetDatabase::Load<BaseTaskSO>("tasks/ShootHoops.task.json"));
            });
    }

    // The current peer's copy of an authored asset.
    static PickupableTagSO* Tag(const std::string& name) {
        return engine::AssetDatabase::Load<PickupableTagSO>("items/galley/" + name + ".tag.json");
    }
    static CookingTaskSO* Recipe(const std::string& name) {
        return engine::AssetDatabase::Load<CookingTaskSO>("tasks/" + name + ".task.json");
    }
    static std::vector<PickupableTagSO*> Tags(std::initializer_list<const char*> names) {
        std::vector<PickupableTagSO*> out;
        for (const char* n : names) out.push_back(Tag(n));
        return out;
    }

    // A prepared tomato as the chopping block leaves it (its chopped tag given by the master).
    NetworkId SpawnChopped(Vector3 at) {
        const NetworkId id = Spawn(0, prepared, at);
        c.In(0, [&] { At<P::Pickupable>(0, id)->AddTag(Tag("Chopped")); });
        EXPECT_TRUE(c.StepUntil([&] { return c.In(c.Count() - 1, [&] { return At<P::Pickupable>(c.Count() - 1, id)->AllTags().size() == 2u; }); }));
        return id;
    }
    // Deals `recipeOrTask` (by asset path) to the station on the master; every peer sees it bound.
    template <class T>
    std::uint16_t Deal(NetworkId id, const std::string& path) {
        const std::uint16_t task = c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{At<T>(0, id)};
            return TaskSystem::Instance()->CreateNewTask(engine::AssetDatabase::Load<BaseTaskSO>(path), 600, pool).TaskId;
        });
        EXPECT_NE(task, 0);
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (c.In(i, [&] { return At<T>(i, id)->BoundTaskId(); }) != task) return false;
            return true;
        }));
        return task;
    }
    bool TaskOver(std::uint16_t task) {
        return c.In(0, [&] {
            return !TaskSystem::Instance()->DoesTaskExist(task) || TaskSystem::Instance()->GetTask(task).IsComplete();
        });
    }
    // `peer` starts using the station and every peer sees it in use.
    template <class T>
    void Use(int peer, NetworkId id) {
        c.In(peer, [&] { At<T>(peer, id)->Interact(Hands(peer)); });
        ASSERT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (c.In(i, [&] { return At<T>(i, id)->FocusPlayer.Get(); }) != Player(peer)) return false;
            return true;
        }));
    }
    // The item in `peer`'s main hand on that peer, once its pick-up is settled.
    P::Pickupable* Held(int peer) {
        return c.In(peer, [&]() -> P::Pickupable* {
            P::Pickupable* held = Hands(peer)->HeldPickupable();
            return held && !held->TryingToPickup() ? held : nullptr;
        });
    }
    std::vector<std::string> TagNames(int peer, P::Pickupable* item) {
        return c.In(peer, [&] {
            std::vector<std::string> names;
            for (auto* t : item->AllTags()) names.push_back(t->name());
            return names;
        });
    }
    // The items of a kind that exist on `peer`.
    int CountOf(int peer, const std::string& kind) {
        return c.In(peer, [&] {
            int n = 0;
            for (auto* item : engine::FindObjectsOfType<P::Pickupable>())
                if (item->Type.Get() && item->Type->name() == kind) ++n;
            return n;
        });
    }
};

} // namespace galley_test
