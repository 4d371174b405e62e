#pragma once
// A component with an enabled flag and routines.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool IsEnabledFlag() const override { return enabled_; }

    // Runs the routine's first step at once; later steps follow its waits. Fails
    // (logs an error and returns an empty handle) when the object is inactive.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

private:
    bool enabled_ = true;
};

} // namespace engine
