#pragma once
// Field codecs for the files that hold whole JSON documents: loaders, writers and tests.
// Brings in the JSON library; a file that only lists fields includes FieldCodecs.h.
#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

namespace engine {

// The fields of `target` as a {"name": value, ...} document.
inline nlohmann::json FieldsToJson(const Reflected& target, WriteContext& ctx) {
    nlohmann::json out;
    FieldsToJson(target, JsonOut(out), ctx);
    return out;
}

inline bool FieldsFromJson(const Reflected& target, const nlohmann::json& fields, ReadContext& ctx) {
    return FieldsFromJson(target, JsonIn(&fields), ctx);
}

// One value through its codec.
template <class T>
nlohmann::json FieldToJson(const T& value, WriteContext& ctx) {
    nlohmann::json out;
    FieldCodec<T>::ToJson(value, JsonOut(out), ctx);
    return out;
}

template <class T>
bool FieldFromJson(T& value, const nlohmann::json& json, ReadContext& ctx) {
    return FieldCodec<T>::FromJson(value, JsonIn(&json), ctx);
}

} // namespace engine
