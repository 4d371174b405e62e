#pragma once
// Sequence helpers.
#include <functional>
#include <ranges>

namespace KestrumGames::Collections::Extensions {

struct EnumerableExtensions {
    // The larger of `value` and the largest selected value; `value` for an empty source.
    template <std::ranges::input_range R, class Selector>
    static float MaxOrValue(R&& source, Selector&& selector, float value) {
        bool any = false;
        float max = 0;
        for (auto&& element : source) {
            float v = std::invoke(selector, element);
            if (!any || v > max) max = v;
            any = true;
        }
        if (!any) return value;
        return value > max ? value : max;
    }

    // A lazy view of the elements the predicate rejects, in order.
    template <std::ranges::viewable_range R, class Predicate>
    static auto WhereNot(R&& source, Predicate predicate) {
        return std::views::filter(std::forward<R>(source),
                                  [predicate = std::move(predicate)](const auto& e) { return !std::invoke(predicate, e); });
    }

    EnumerableExtensions() = delete;
};

} // namespace KestrumGames::Collections::Extensions
