#pragma once
// Designer-bound listeners of event lists in content: each entry names a target (an
// object or component of the same file, or an asset) and one of its listed methods
// (see Methods.h). A method without argument is called as it is; one whose argument has
// the event's argument type gets the event's value; an entry with "argument" calls the
// method with that constant instead.
//
//     "onClick": [{"target": {"ref": 12}, "method": "SetActive", "argument": false},
//                 {"target": {"ref": 14}, "method": "Play"}]
//
// An entry naming an unknown method, a missing target or an argument that does not fit
// is reported with the file and place and skipped; the others still load. A listener
// whose target is gone is skipped when the event is raised. Cloning points listeners at
// the copies of targets inside the cloned hierarchy.
#include "engine/core/EventList.h"
#include "engine/core/Methods.h"
#include "engine/core/FieldCodecs.h"

#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {

template <class... Args>
struct PersistentCall {
    enum class Mode { NoArgument, EventArgument, Constant };
    Ref<Object> target;
    std::shared_ptr<const MethodInfo> method;
    Mode mode = Mode::NoArgument;
    std::shared_ptr<void> constant;

    void operator()(Args... args) const {
        Object* t = target.Get();
        if (!t || !method) return;
        if (mode == Mode::NoArgument) {
            method->call(t, nullptr);
        } else if (mode == Mode::Constant) {
            method->call(t, constant.get());
        } else if constexpr (sizeof...(Args) == 1) {
            auto values = std::forward_as_tuple(args...);
            method->call(t, &std::get<0>(values));
        }
    }
};

template <class... Args>
struct EventArgumentType {
    static const std::type_info* Get() { return nullptr; }
};
template <class A>
struct EventArgumentType<A> {
    static const std::type_info* Get() { return &typeid(std::decay_t<A>); }
};

} // namespace detail

template <class... Args>
struct EventListCodec {
    using List = detail::EventListBase<Args...>;
    using Call = detail::PersistentCall<Args...>;

    static std::string Name() { return "EventList"; }

    static void Copy(List& dst, const List& src, CloneContext& ctx) {
        std::vector<typename List::PersistentListener> out;
        for (auto& listener : src.GetPersistentListeners()) {
            if (auto* call = listener.template target<Call>()) {
                Call copy = *call;
                copy.target = ctx.Remap(call->target);
                out.emplace_back(std::move(copy));
            } else {
                out.push_back(listener);
            }
        }
        dst.SetPersistentListeners(std::move(out));
    }

    static void ToJson(const List& v, JsonOut out, WriteContext& ctx) {
        out.Array();
        for (auto& listener : v.GetPersistentListeners()) {
            auto* call = listener.template target<Call>();
            if (!call) {
                ctx.Problem("a persistent listener added in code is not written to content files");
                continue;
            }
            JsonOut entry = out.Append();
            detail::WriteReference(call->target.Get(), entry.Member("target"), ctx);
            entry.Member("method").String(call->method->name);
            if (call->mode == Call::Mode::Constant)
                call->method->argumentField->toJson(call->constant.get(), entry.Member("argument"), ctx);
        }
    }

    static bool FromJson(List& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array of listeners: {\"target\": {\"ref\": id}, \"method\": \"Name\"}");
            return false;
        }
        std::vector<typename List::PersistentListener> out;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope at(ctx, i);
            Call call;
            if (Read(j[i], ctx, call))
                out.emplace_back(std::move(call));
            else
                ok = false;
        }
        v.SetPersistentListeners(std::move(out));
        return ok;
    }

private:
    static bool Read(JsonIn entry, ReadContext& ctx, Call& call) {
        auto methodName = entry.find("method");
        auto targetRef = entry.find("target");
        if (!methodName || !methodName->is_string() || !targetRef) {
            ctx.Error("expected a listener: {\"target\": {\"ref\": id}, \"method\": \"Name\"}");
            return false;
        }
        Object* target = nullptr;
        {
            ReadContext::Scope at(ctx, "target");
            if (!detail::ResolveReference(*targetRef, ctx, target)) return false;
            if (!target) {
                ctx.Error("a listener needs a target");
                return false;
            }
        }
        ReadContext::Scope at(ctx, "method");
        const std::string name = methodName->get_string();
        auto list = MethodList::Of(*target);
        const MethodInfo* method = list.Find(name);
        if (!method) {
            ctx.Error("'" + target->name() + "' (" + detail::DynamicTypeName(target) + ") has no method '" + name + "'");
            return false;
        }
        call.target = target;
        call.method = std::make_shared<const MethodInfo>(*method);
        const std::type_info* eventArgument = detail::EventArgumentType<Args...>::Get();
        if (auto argument = entry.find("argument")) {
            if (!method->argumentType) {
                ctx.Error(name + " takes no argument");
                return false;
            }
            call.constant = method->makeArgument();
            ReadContext::Scope arg(ctx, "argument");
            if (!method->argumentField->fromJson(call.constant.get(), *argument, ctx)) return false;
            call.mode = Call::Mode::Constant;
        } else if (!method->argumentType) {
            call.mode = Call::Mode::NoArgument;
        } else if (eventArgument && *eventArgument == *method->argumentType) {
            call.mode = Call::Mode::EventArgument;
        } else {
            ctx.Error(name + " takes a " + method->argumentField->name +
                      (eventArgument ? ", which this event does not pass" : ", but this event passes nothing") +
                      "; give it an \"argument\"");
            return false;
        }
        return true;
    }
};

template <class... Args>
struct FieldCodec<EventList<Args...>> : EventListCodec<Args...> {};
template <>
struct FieldCodec<EventList<void>> : EventListCodec<> {};

} // namespace engine
