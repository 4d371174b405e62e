#pragma once
// Two peers in a launched session on the content's map (peer 0 hosts and is the master), with
// the map's hazards found by their objects' names and tasks dealt to them by the master.
#include "engine/core/GameObject.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskSystem.h"
#include "tests/game/ship/RoomPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hazard_test {

struct HazardPeers : room_test::RoomPeers {
    explicit HazardPeers(int peers = 2) : RoomPeers(peers) {}
    template <class T>
    T* Find(int i, const std::string& object) {
        return In(i, [&]() -> T* {
            for (auto* c : engine::FindObjectsOfType<T>())
                if (c->gameObject()->name() == object) return c;
            return nullptr;
        });
    }
    // Deals `station`'s own task to it on the master; the task's id.
    std::uint16_t Deal(Orvane::Interactable::Interactable* station, float seconds = 600) {
        return In(0, [&] {
            std::vector<TaskSystem::Station*> pool{station};
            return TaskSystem::Instance()->CreateNewTask(station->TaskConfig.Get(), seconds, pool).TaskId;
        });
    }
    TaskProgress Task(std::uint16_t id) {
        return In(0, [&] { return TaskSystem::Instance()->GetTask(id); });
    }
    int Tick(int i) { return Net(i)->Tick(); }
    float Dt() { return Net(0)->DeltaTime(); }
};

} // namespace hazard_test
