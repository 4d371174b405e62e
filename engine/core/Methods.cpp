/*
 * Looks up and calls methods by name on components and game objects. InvokeMethod builds a new
 * MethodList from the target, finds the entry in it and runs it. The MethodInfo pointer points
 * into that list and is valid only while the list lives.
 */
#include "engine/core/Methods.h"

#include "engine/core/GameObject.h"

namespace engine {

const MethodInfo* MethodList::Find(const std::string& name) const {
    for (auto it = methods_.rbegin(); it != methods_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

MethodList MethodList::Of(Object& target) {
    MethodList list;
    if (auto* component = dynamic_cast<Component*>(&target))
        component->Methods(list);
    else if (dynamic_cast<GameObject*>(&target))
        list("SetActive", &GameObject::SetActive);
    return list;
}

bool InvokeMethod(Object& target, const std::string& method, std::string& error) {
    auto list = MethodList::Of(target);
    const MethodInfo* info = list.Find(method);
    if (!info) {
        error = detail::DynamicTypeName(&target) + " has no method '" + method + "'";
        return false;
    }
    // The entry's call would dereference the null argument passed below, so a method that needs
    // one is turned down here.
    if (info->argumentType) {
        error = detail::DynamicTypeName(&target) + "." + method + " needs a " + info->argumentField->name;
        return false;
    }
    info->call(&target, nullptr);
    return true;
}

} // namespace engine
