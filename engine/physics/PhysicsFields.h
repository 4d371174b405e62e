#pragma once
// Authored-field codecs of the physics value types (a layer mask's is in LayerMask.h): a
// collision mesh is shared when cloning and named in content like a render mesh
// ({"asset": "meshes/Ramp.mesh.json"} or {"primitive": "Cube"}).
#include "engine/core/FieldCodecs.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/RenderAssets.h"

#include <memory>

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<const CollisionMesh>> : PlainCopy<std::shared_ptr<const CollisionMesh>> {
    static std::string Name() { return "CollisionMesh"; }
    static nlohmann::json ToJson(const std::shared_ptr<const CollisionMesh>& v, WriteContext& ctx) {
        if (!v) return nullptr;
        const std::string& path = v->name();
        if (path.rfind("primitive:", 0) == 0) return {{"primitive", path.substr(10)}};
        if (path.find(".mesh.json") != std::string::npos) return {{"asset", path}};
        ctx.Problem("a collision mesh made in code is not written to content files");
        return nullptr;
    }
    static bool FromJson(std::shared_ptr<const CollisionMesh>& v, const nlohmann::json& j, ReadContext& ctx) {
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
