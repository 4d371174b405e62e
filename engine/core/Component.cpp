/*
 * Answers a component's name, tag and active state through its GameObject, and walks the hierarchy
 * for the typed lookups, whose templates pass a cast function and a result pointer.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace engine {

// Empty before the component is added to an object (a constructor that logs with itself).
const std::string& Component::name() const {
    // Static because a reference to it is returned.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}
void Component::SetName(std::string value) { gameObject_->SetName(std::move(value)); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& value) const { return gameObject_->CompareTag(value); }

bool Component::isActiveAndEnabled() const {
    // The flag alone is not enough: this stays false until OnEnable has been delivered.
    return IsAlive() && enabledSeen_ && gameObject_ && gameObject_->activeInHierarchy();
}

const Component::ComponentList& Component::ObjectComponents() const { return gameObject_->components(); }

void Component::SearchComponents(Search where, bool includeInactive, bool (*fn)(Component*, void*),
                                 void* context) const {
    auto offer = [&](const GameObject& go) {
        for (auto& c : go.components())
            if (fn(c.get(), context)) return true;
        return false;
    };
    if (where == Search::Children) {
        // Negated because offer answers true to stop, while the visitor answers true to go on.
        gameObject_->VisitHierarchy(includeInactive, [&](const GameObject& go) { return !offer(go); });
        return;
    }
    // An inactive object is passed over, but the climb continues to its parents.
    for (const GameObject* go = gameObject_; go; go = go->parentObject())
        if ((includeInactive || go->activeInHierarchy()) && offer(*go)) return;
}

} // namespace engine
