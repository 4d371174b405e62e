/*
 * Translates between layer names, indexes 0..31 and mask bits. The names sit in one table obtained
 * through WorldStatic, filled from the built-in list when constructed and again on reset. Built-in
 * layers cannot be renamed, and a name in use belongs to a single layer, so a lookup has one
 * answer.
 */
#include "engine/physics/LayerMask.h"

#include "engine/base/Exceptions.h"
#include "engine/base/WorldLocal.h"

#include <array>

namespace engine {
namespace {

// Null marks a layer open to naming: 3 and, as the list ends early, 6..31.
constexpr std::array<const char*, 32> kBuiltIn = {"Default", "TransparentFX", "Ignore Raycast", nullptr, "Water", "UI"};

struct LayerTable {
    std::array<std::string, 32> names;
    LayerTable() { Reset(); }
    void Reset() {
        for (int i = 0; i < 32; ++i) names[i] = kBuiltIn[i] ? kBuiltIn[i] : "";
    }
};

LayerTable& Table() { return WorldStatic<LayerTable>(); }

void CheckIndex(int layer) {
    if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("Layer index must be between 0 and 31.", "layer");
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    auto& t = Table();
    for (int i = 0; i < 32; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    CheckIndex(layer);
    auto& t = Table();
    return t.names[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // Unknown names add no bit. "Water" and "UI" give 16 + 32 = 48.
    for (auto name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= static_cast<int>(1u << layer);
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    CheckIndex(layer);
    if (kBuiltIn[layer]) throw ArgumentException("Layer " + std::to_string(layer) + " is a built-in layer.", "layer");
    auto& t = Table();
    // An empty name clears the layer and may repeat.
    if (!name.empty())
        for (int i = 0; i < 32; ++i)
            if (i != layer && t.names[i] == name)
                throw ArgumentException("Layer " + std::to_string(i) + " is already named '" + name + "'.", "name");
    t.names[layer] = std::move(name);
}

void LayerMask::ResetLayerNames() {
    auto& t = Table();
    t.Reset();
}

} // namespace engine
