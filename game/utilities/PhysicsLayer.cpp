/*
 * Keeps a list of ignored collider pairs and 32 layer names for each world, and answers queries by
 * searching them in order. A pair has no direction, and its Ref handles let IgnoreCollision
 * discard pairs whose colliders are gone.
 */
#include "game/utilities/PhysicsLayer.h"

#include "engine/core/Exceptions.h"
#include "engine/core/WorldLocal.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace Orvane::Layer {
namespace {

struct PhysicsState {
    std::vector<std::pair<engine::Ref<Collider>, engine::Ref<Collider>>> ignored;
    std::array<std::string, 32> layerNames{"Default"};
};

PhysicsState& State() { return engine::WorldStatic<PhysicsState>(); }

bool SamePair(const std::pair<engine::Ref<Collider>, engine::Ref<Collider>>& p, const Collider* a, const Collider* b) {
    return (p.first.Get() == a && p.second.Get() == b) || (p.first.Get() == b && p.second.Get() == a);
}

} // namespace

void Physics::IgnoreCollision(const Collider* a, const Collider* b, bool ignore) {
    if (!engine::IsAlive(a) || !engine::IsAlive(b))
        throw engine::NullReferenceException("Object reference not set to an instance of an object.");
    auto& ignored = State().ignored;
    // Pairs whose colliders have gone no longer count.
    std::erase_if(ignored, [](auto& p) { return !p.first || !p.second; });
    // Removing the pair first keeps it unique: ignoring (a, b) and then (b, a) leaves one entry.
    // With ignore false, this removal is the whole job.
    std::erase_if(ignored, [&](auto& p) { return SamePair(p, a, b); });
    if (ignore) ignored.emplace_back(const_cast<Collider*>(a), const_cast<Collider*>(b));
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    if (!engine::IsAlive(a) || !engine::IsAlive(b)) return false;
    auto& ignored = State().ignored;
    return std::any_of(ignored.begin(), ignored.end(), [&](auto& p) { return SamePair(p, a, b); });
}

int LayerMask::NameToLayer(const std::string& layerName) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (layerName.empty()) return -1;
    auto& names = State().layerNames;
    // When two layers share a name, the lower index wins.
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (names[i] == layerName) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return State().layerNames[layer];
}

void LayerMask::SetLayerName(int layer, const std::string& layerName) {
    if (layer < 0 || layer >= 32) throw engine::ArgumentOutOfRangeException("Layers are numbered 0 to 31.", "layer");
    State().layerNames[layer] = layerName;
}

} // namespace Orvane::Layer
