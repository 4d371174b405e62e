#pragma once
// Emptiness tests, index checks, random picks and shuffles on containers and ranges.
// A "null" collection is a null pointer to one. Random draws use the engine's shared
// generator (integers in [lo, hi), floats in [0, 1]).
#include "engine/base/Exceptions.h"
#include "engine/math/Random.h"

#include <iterator>
#include <ranges>
#include <utility>

namespace KestrumGames::Collections::Extensions {

struct CollectionExtensions {
    template <std::ranges::range R>
    static bool NotNullOrEmpty(const R* collection) {
        return collection && !Empty(*collection);
    }
    template <std::ranges::range R>
    static bool NotNullOrEmpty(R&& collection) {
        return !Empty(collection);
    }
    template <std::ranges::range R>
    static bool IsNullOrEmpty(const R* collection) {
        return !collection || Empty(*collection);
    }
    template <std::ranges::range R>
    static bool IsNullOrEmpty(R&& collection) {
        return Empty(collection);
    }
    template <std::ranges::range R>
    static bool ReadOnlyNullOrEmpty(const R* collection) {
        return IsNullOrEmpty(collection);
    }
    template <std::ranges::range R>
    static bool ReadOnlyNullOrEmpty(R&& collection) {
        return Empty(collection);
    }

    // Whether the range yields no first element (its size when it has one).
    template <std::ranges::range R>
    static bool Empty(R&& enumerable) {
        if constexpr (std::ranges::sized_range<R>)
            return std::ranges::size(enumerable) == 0;
        else
            return std::ranges::begin(enumerable) == std::ranges::end(enumerable);
    }
    // A null range is an ArgumentNullException.
    template <std::ranges::range R>
    static bool Empty(const R* enumerable) {
        if (!enumerable) throw engine::ArgumentNullException("Value cannot be null.", "source");
        return Empty(*enumerable);
    }

    template <std::ranges::sized_range L>
    static bool IndexInRange(const L& list, int index) {
        return index >= 0 && static_cast<size_t>(index) < std::ranges::size(list);
    }

    // The last element, or a value-initialised one for a null or empty list.
    template <std::ranges::random_access_range L>
    static std::ranges::range_value_t<L> Last(const L* list) {
        if (IsNullOrEmpty(list)) return {};
        return Last(*list);
    }
    template <std::ranges::random_access_range L>
    static std::ranges::range_value_t<L> Last(const L& list) {
        if (Empty(list)) return {};
        return *std::prev(std::ranges::end(list));
    }

    // A uniformly drawn element; an empty range is an ArgumentOutOfRangeException.
    template <std::ranges::forward_range R>
    static std::ranges::range_value_t<R> RandomElement(const R& enumerable) {
        auto count = static_cast<int>(std::ranges::distance(enumerable));
        int index = engine::Random::Range(0, count);
        if (index >= count)
            throw engine::ArgumentOutOfRangeException(
                "Index was out of range. Must be non-negative and less than the size of the collection.", "index");
        return *std::ranges::next(std::ranges::begin(enumerable), index);
    }

    // From the back: each position in turn swaps with a drawn one at or before it, so
    // a list of n elements takes n - 1 draws.
    template <std::ranges::random_access_range L>
    static void Shuffle(L& list) {
        auto n = static_cast<int>(std::ranges::size(list));
        auto first = std::ranges::begin(list);
        while (n > 1) {
            int k = engine::Random::Range(0, n);
            using std::swap;
            swap(first[k], first[n - 1]);
            --n;
        }
    }

    template <std::ranges::random_access_range L>
    static L ShuffledCopy(const L& list) {
        L copy = list;
        Shuffle(copy);
        return copy;
    }

    CollectionExtensions() = delete;
};

} // namespace KestrumGames::Collections::Extensions
