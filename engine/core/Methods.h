#pragma once
// Methods content may call by name: designer-bound event listeners and animation
// events. Each component type lists them next to its Reflect, one line a method:
//
//     void Methods(MethodList& m) override { Base::Methods(m); m("SetIntensity", &VisualIntensitySetter::SetIntensity); }
//
// A listed method takes no argument or one whose type has a FieldCodec (so content can
// give it as a constant). A game object answers "SetActive" (bool).
#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

struct MethodInfo {
    std::string name;
    // Null for a method without argument.
    const std::type_info* argumentType = nullptr;
    // For messages and for reading constants; null without argument.
    const FieldType* argumentField = nullptr;
    std::function<std::shared_ptr<void>()> makeArgument;
    // Calls the method on `target` (of the listing type) with `argument` (of argumentType, or null).
    std::function<void(Object* target, const void* argument)> call;
};

class MethodList {
public:
    template <class C, class R, class... A>
        requires(sizeof...(A) <= 1)
    void operator()(const char* name, R (C::*method)(A...)) {
        Add<C, R, A...>(name, method);
    }
    template <class C, class R, class... A>
        requires(sizeof...(A) <= 1)
    void operator()(const char* name, R (C::*method)(A...) const) {
        Add<C, R, A...>(name, method);
    }

    // The last listing of a name wins, so a derived type can replace a base's method.
    const MethodInfo* Find(const std::string& name) const;
    const std::vector<MethodInfo>& methods() const { return methods_; }

    // The methods of an object: a component's list, or a game object's own.
    static MethodList Of(Object& target);

private:
    template <class C, class R, class... A, class M>
    void Add(const char* name, M method) {
        MethodInfo info;
        info.name = name;
        if constexpr (sizeof...(A) == 1) {
            using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            static_assert(HasFieldCodec<Arg>, "a method content calls takes an argument with a FieldCodec");
            info.argumentType = &typeid(Arg);
            info.argumentField = &FieldTypeOf<Arg>();
            info.makeArgument = [] { return std::static_pointer_cast<void>(std::make_shared<Arg>()); };
            info.call = [method](Object* target, const void* argument) {
                if (auto* c = dynamic_cast<C*>(target)) (c->*method)(*static_cast<const Arg*>(argument));
            };
        } else {
            info.call = [method](Object* target, const void*) {
                if (auto* c = dynamic_cast<C*>(target)) (c->*method)();
            };
        }
        methods_.push_back(std::move(info));
    }
    std::vector<MethodInfo> methods_;
};

// Calls a listed method by name, with no argument or with `argument` of the method's
// argument type; false with `error` set when there is no such method or the argument
// does not fit.
bool InvokeMethod(Object& target, const std::string& method, std::string& error);
template <class T>
bool InvokeMethod(Object& target, const std::string& method, const T& argument, std::string& error) {
    auto list = MethodList::Of(target);
    const MethodInfo* info = list.Find(method);
    if (!info) {
        error = detail::DynamicTypeName(&target) + " has no method '" + method + "'";
        return false;
    }
    if (!info->argumentType || *info->argumentType != typeid(T)) {
        error = detail::DynamicTypeName(&target) + "." + method + " does not take a " + FieldTypeOf<T>().name;
        return false;
    }
    info->call(&target, &argument);
    return true;
}

} // namespace engine
