#pragma once
// Physics layers: 32 slots named in the layer table, and masks of them. Each world has its own
// table (the game names its layers in a start-up hook, which runs in every world); the
// built-in slots keep their names.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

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

} // namespace engine
