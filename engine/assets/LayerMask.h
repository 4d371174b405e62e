#pragma once
// Layers and tags of a world: 32 layer slots with names, masks of them, and the defined
// tags. Each world has its own table, filled from the project's tags-and-layers file
// (LayerSettings.h) when the world first asks; the built-in slots keep their names.
#include "engine/core/FieldCodecs.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LayerSettings;

struct LayerMask {
    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // Index of the named layer, -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The layer's name, empty for an unnamed slot; raises ArgumentOutOfRangeException outside 0..31.
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    // Names a user layer (3 and 6..31). Raises ArgumentOutOfRangeException outside 0..31 and
    // ArgumentException for a built-in slot or a name another layer already has.
    static void SetLayerName(int layer, std::string name);
    // Clears every user layer name (the built-in ones stay).
    static void ResetLayerNames();

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (static_cast<unsigned>(value) >> layer & 1u) != 0; }

    int value = 0;
};

// The tags a world defines: the built-in ones and the project's.
struct Tags {
    static bool IsDefined(std::string_view tag);
    // True once the world's tags came from the project's file: objects read from content
    // may then carry only defined tags. Before that any tag is taken.
    static bool IsClosed();
    static std::vector<std::string> All();
};

// A layer mask in content: a number, a layer name, a list of layer names, or
// {"except": [names]} for every layer but those. An unknown name is an error.
template <>
struct FieldCodec<LayerMask> : PlainCopy<LayerMask> {
    static std::string Name() { return "LayerMask"; }
    static void ToJson(const LayerMask& v, JsonOut out, WriteContext&) { out.Int(v.value); }
    static bool FromJson(LayerMask& v, JsonIn j, ReadContext& ctx);
};

// A layer in content: its number (0..31) or its name; false with the error reported.
bool LayerFromJson(int& layer, JsonIn j, ReadContext& ctx);

} // namespace engine
