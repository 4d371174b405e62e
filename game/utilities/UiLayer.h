#pragma once
// The UI module as the base pieces use it: the text dropdown control. Until engine/ui
// provides it, this is its local form, named only through Orvane::Layer so that this
// header becomes an alias of the module's type when it arrives.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace Orvane::Layer {

class TextDropdown : public engine::Behaviour {
    ENGINE_COMPONENT(TextDropdown)
public:
    int value() const { return value_; }
    // Raises onValueChanged when the value changes.
    void SetValue(int v) {
        if (v == value_) return;
        value_ = v;
        onValueChanged.Invoke(v);
    }

    engine::EventList<int> onValueChanged;

private:
    int value_ = 0;
};

} // namespace Orvane::Layer
