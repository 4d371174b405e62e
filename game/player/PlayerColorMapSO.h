#pragma once
// The crew colour table: one colour shift per colour slot, picked by crew index.
#include "engine/assets/Asset.h"
#include "engine/core/Reflect.h"

#include <vector>

namespace Orvane::Player {

class PlayerColorMapSO : public engine::Asset {
    ENGINE_ASSET(PlayerColorMapSO)
public:
    struct ColorEntry {
        float ColorShift = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<ColorEntry> Colors;

    // The shift of slot `index` modulo the slots (a negative index counts as 0); 0 without slots.
    float GetColor(int index) const;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Player
