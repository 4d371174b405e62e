#pragma once
// Authored fields for networked types. A behaviour lists a networked property in its
// Reflect like any field; what is read, written and cloned is the property's authored
// start value (the value the state authority writes when the object spawns).
//
//     void Reflect(FieldVisitor& v) override { v("Health", Health); }
#include "engine/core/FieldCodecs.h"
#include "engine/net/NetworkString.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"

#include <string>

namespace engine {

template <net::NetworkValue T>
    requires HasFieldCodec<T>
struct FieldCodec<net::Networked<T>> {
    static std::string Name() { return "Networked<" + FieldCodec<T>::Name() + ">"; }
    static void Copy(net::Networked<T>& dst, const net::Networked<T>& src, CloneContext& ctx) {
        T value = dst.Default();
        FieldCodec<T>::Copy(value, src.Default(), ctx);
        dst.SetDefault(std::move(value));
    }
    static void ToJson(const net::Networked<T>& v, JsonOut out, WriteContext& ctx) {
        FieldCodec<T>::ToJson(v.Default(), out, ctx);
    }
    static bool FromJson(net::Networked<T>& v, JsonIn j, ReadContext& ctx) {
        T value = v.Default();
        if (!FieldCodec<T>::FromJson(value, j, ctx)) return false;
        v.SetDefault(std::move(value));
        return true;
    }
};

template <int N>
struct FieldCodec<net::NetworkString<N>> : PlainCopy<net::NetworkString<N>> {
    static std::string Name() { return "NetworkString<" + std::to_string(N) + ">"; }
    static void ToJson(const net::NetworkString<N>& v, JsonOut out, WriteContext&) { out.String(v.Value()); }
    static bool FromJson(net::NetworkString<N>& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.Error("expected a string");
            return false;
        }
        std::string text = j.get_string();
        v = net::NetworkString<N>(text);
        if (v.Value() != text) ctx.Warning("the text is longer than " + std::to_string(N) + " characters and was cut");
        return true;
    }
};

template <>
struct FieldCodec<net::PlayerRef> : PlainCopy<net::PlayerRef> {
    static std::string Name() { return "PlayerRef"; }
    static void ToJson(const net::PlayerRef& v, JsonOut out, WriteContext&) { out.Int(v.raw); }
    static bool FromJson(net::PlayerRef& v, JsonIn j, ReadContext& ctx) {
        std::int32_t raw = 0;
        if (!FieldCodec<std::int32_t>::FromJson(raw, j, ctx)) return false;
        v = net::PlayerRef::FromRaw(raw);
        return true;
    }
};

} // namespace engine
