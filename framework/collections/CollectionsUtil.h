#pragma once
// Iteration, random indexes and picks of several distinct elements.
#include "engine/base/Exceptions.h"
#include "engine/math/Random.h"
#include "framework/collections/NullTest.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Helpers::Collections {

struct CollectionsUtil {
    template <class Array, class Action>
    static void ForEach(Array& arr, Action&& action) {
        for (auto& element : arr) action(element);
    }

    template <class List>
    static int RandomIndex(const List& list) {
        return engine::Random::Range(0, static_cast<int>(std::size(list)));
    }

    // An empty list is an ArgumentOutOfRangeException.
    template <class List>
    static auto RandomElement(const List& list) {
        int index = RandomIndex(list);
        if (index >= static_cast<int>(std::size(list)))
            throw engine::ArgumentOutOfRangeException(
                "Index was out of range. Must be non-negative and less than the size of the collection.", "index");
        return list[index];
    }

    // `amount` non-null elements in random order, each position at most once: the
    // non-null elements get one float draw each (in list order) and are stably sorted by
    // it. Amount 0 answers none (not an empty list); an amount below 0, above the count,
    // or above the number of non-null elements is an IndexOutOfRangeException.
    template <class T>
    static std::optional<std::vector<T>> Grab(const std::vector<T>& collection, int amount) {
        if (amount < 0 || static_cast<size_t>(amount) > collection.size())
            throw engine::IndexOutOfRangeException("Index was outside the bounds of the array.");
        if (amount == 0) return std::nullopt;
        std::vector<std::pair<float, const T*>> keyed;
        for (const auto& element : collection)
            if (!KestrumGames::Collections::detail::IsNull(element)) keyed.emplace_back(engine::Random::value(), &element);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (keyed.size() < static_cast<size_t>(amount))
            throw engine::IndexOutOfRangeException("Index was outside the bounds of the array.");
        std::vector<T> out;
        out.reserve(static_cast<size_t>(amount));
        for (int i = 0; i < amount; ++i) out.push_back(*keyed[static_cast<size_t>(i)].second);
        return out;
    }

    CollectionsUtil() = delete;
};

} // namespace Helpers::Collections
