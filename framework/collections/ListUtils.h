#pragma once
// From the front: each position swaps with a drawn one at or after it (n draws for n
// elements; the last swaps with itself). Same draws, other permutation than
// CollectionExtensions::Shuffle.
#include "engine/math/Random.h"

#include <utility>

class ListUtils {
public:
    template <class List>
    static void Shuffle(List& list) {
        for (int i = 0; i < static_cast<int>(std::size(list)); ++i) {
            int j = engine::Random::Range(i, static_cast<int>(std::size(list)));
            using std::swap;
            swap(list[i], list[j]);
        }
    }
};
