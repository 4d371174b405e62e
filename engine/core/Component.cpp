#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace engine {

Transform* Component::transform() const { return gameObject_->transform(); }
// Empty before the component is added to an object (a constructor that logs with itself).
const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}
void Component::SetName(std::string value) { gameObject_->SetName(std::move(value)); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& value) const { return gameObject_->CompareTag(value); }

bool Component::isActiveAndEnabled() const {
    return IsAlive() && enabledSeen_ && gameObject_ && gameObject_->activeInHierarchy();
}

} // namespace engine
