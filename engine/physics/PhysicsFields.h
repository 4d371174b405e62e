#pragma once
// Authored-field codecs of the physics value types: a layer mask is a number or a list of
// layer names; a collision mesh is shared when cloning and named in content like a render
// mesh ({"asset": "meshes/Ramp.mesh.json"} or {"primitive": "Cube"}).
#include "engine/core/FieldCodecs.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/RenderAssets.h"

#include <memory>

namespace engine {

template <>
struct FieldCodec<LayerMask> : PlainCopy<LayerMask> {
    static std::string Name() { return "LayerMask"; }
    static void ToJson(const LayerMask& v, JsonOut out, WriteContext&) { out.Int(v.value); }
    static bool FromJson(LayerMask& v, JsonIn j, ReadContext& ctx) {
        if (j.is_number_integer()) {
            auto n = j.get_int();
            if (n < -2147483648LL || n > 4294967295LL) {
                ctx.Error("the layer mask does not fit in 32 bits");
                return false;
            }
            v.value = static_cast<int>(static_cast<unsigned>(n & 0xFFFFFFFFLL));
            return true;
        }
        if (j.is_array()) {
            int mask = 0;
            for (size_t i = 0; i < j.size(); ++i) {
                JsonIn name = j[i];
                int layer = name.is_string() ? LayerMask::NameToLayer(name.get_string()) : -1;
                if (layer < 0) {
                    ctx.Error("unknown layer " + name.dump());
                    return false;
                }
                mask |= static_cast<int>(1u << layer);
            }
            v.value = mask;
            return true;
        }
        ctx.Error("expected a layer mask: a number or a list of layer names");
        return false;
    }
};

template <>
struct FieldCodec<std::shared_ptr<const CollisionMesh>> : PlainCopy<std::shared_ptr<const CollisionMesh>> {
    static std::string Name() { return "CollisionMesh"; }
    static void ToJson(const std::shared_ptr<const CollisionMesh>& v, JsonOut out, WriteContext& ctx) {
        out.Null();
        if (!v) return;
        const std::string& path = v->name();
        if (path.rfind("primitive:", 0) == 0)
            out.Member("primitive").String(path.substr(10));
        else if (path.find(".mesh.json") != std::string::npos)
            out.Member("asset").String(path);
        else
            ctx.Problem("a collision mesh made in code is not written to content files");
    }
    static bool FromJson(std::shared_ptr<const CollisionMesh>& v, JsonIn j, ReadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        std::shared_ptr<render::Mesh> mesh;
        if (!FieldCodec<std::shared_ptr<render::Mesh>>::FromJson(mesh, j, ctx)) return false;
        std::string error;
        v = CollisionMesh::FromRenderMesh(mesh, error);
        if (!v) ctx.Error(error);
        return v != nullptr;
    }
};

} // namespace engine
