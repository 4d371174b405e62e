#pragma once
// A manifest list: assets whose positions are the 16-bit ids sent on the network.
// Authored as a JSON array of {"asset": "path"} entries.
#include "engine/core/FieldCodecs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

template <class T>
class ManifestList {
public:
    static constexpr std::uint16_t kNotFound = 65535;
    static constexpr size_t kCapacity = 65535; // 65535 itself means "absent"

    std::vector<Ref<T>> entries;

    int Count() const { return static_cast<int>(entries.size()); }
    // The asset at a position; null for a position outside the list.
    T* Get(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return entries[static_cast<size_t>(index)].Get();
    }
    // The first position holding this very asset; kNotFound when it is not listed.
    std::uint16_t IndexOf(const T* asset) const {
        if (!asset) return kNotFound;
        for (size_t i = 0; i < entries.size() && i < kCapacity; ++i)
            if (entries[i].Get() == asset) return static_cast<std::uint16_t>(i);
        return kNotFound;
    }
};

template <class T>
struct FieldCodec<ManifestList<T>> {
    using List = FieldCodec<std::vector<Ref<T>>>;
    static std::string Name() { return std::string("ManifestList<") + detail::CppTypeName<T>() + ">"; }
    static void Copy(ManifestList<T>& dst, const ManifestList<T>& src, CloneContext& ctx) {
        List::Copy(dst.entries, src.entries, ctx);
    }
    static void ToJson(const ManifestList<T>& v, JsonOut out, WriteContext& ctx) { List::ToJson(v.entries, out, ctx); }
    static bool FromJson(ManifestList<T>& v, JsonIn j, ReadContext& ctx) {
        bool ok = List::FromJson(v.entries, j, ctx);
        if (v.entries.size() > ManifestList<T>::kCapacity) {
            ctx.Error("a manifest list holds at most 65535 entries; the rest are dropped");
            v.entries.resize(ManifestList<T>::kCapacity);
            ok = false;
        }
        return ok;
    }
};

} // namespace engine
