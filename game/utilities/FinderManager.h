#pragma once
// A lazily created registry of the objects of one type, one per world. Engine objects
// are held by weak handles, so an entry whose object has gone reads as none.
#include "engine/core/Component.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

template <class T>
class FinderManager {
public:
    using Element = std::conditional_t<std::is_base_of_v<engine::Object, T>, engine::Ref<T>, T*>;

    // Created on first use; assigning it is ignored.
    static FinderManager& instance() {
        auto& slot = engine::WorldStatic<Holder>()._instance;
        if (!slot) slot = std::unique_ptr<FinderManager>(new FinderManager());
        return *slot;
    }
    static void SetInstance(FinderManager*) {}

    void Register(T* t) {
        if (IsRegistered(t)) {
            engine::Debug::LogError("Double registration of " + Text(t));
            return;
        }
        current.push_back(Element(t));
    }
    void Unregister(T* t) {
        auto it = std::find_if(current.begin(), current.end(), [&](const Element& e) { return Raw(e) == t; });
        if (it == current.end()) {
            engine::Debug::LogError("Double unregistration of " + Text(t));
            return;
        }
        current.erase(it);
    }
    bool IsRegistered(const T* t) const {
        return std::any_of(current.begin(), current.end(), [&](const Element& e) { return Raw(e) == t; });
    }
    // The live set itself, in registration order.
    const std::vector<Element>& All() const { return current; }
    // The first element, or none (also when its object has gone).
    T* FirstOrDefault() const {
        if (current.empty()) return nullptr;
        if constexpr (std::is_base_of_v<engine::Object, T>)
            return current.front().Get();
        else
            return current.front();
    }

private:
    struct Holder {
        std::unique_ptr<FinderManager> _instance;
    };
    FinderManager() = default;

    static const T* Raw(const Element& e) {
        if constexpr (std::is_base_of_v<engine::Object, T>)
            return e.Get(); // a gone object matches nothing
        else
            return e;
    }
    // The text form of an element: an engine object's name and type, else the type's name.
    static std::string Text(const T* t) {
        if (!t) return "null";
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            if (t->IsAlive()) return t->name() + " (" + std::string(engine::TypeName<T>()) + ")";
        }
        return std::string(engine::TypeName<T>());
    }

    std::vector<Element> current;
};
