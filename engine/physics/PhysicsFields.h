#pragma once
// Authored-field codecs of the physics value types (a layer mask's is in LayerMask.h): a
// collision mesh is shared when cloning and named in content like a render mesh
// ({"asset": "meshes/Ramp.mesh.json"} or {"primitive": "Cube"}).
#include "engine/core/FieldCodecs.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/assets/LayerMask.h"
#include "engine/render/RenderAssets.h"

#include <memory>

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<const physics::CollisionMesh>> : PlainCopy<std::shared_ptr<const physics::CollisionMesh>> {
    static std::string Name() { return "CollisionMesh"; }
    static void ToJson(const std::shared_ptr<const physics::CollisionMesh>& v, JsonOut out, WriteContext& ctx) {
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
    static bool FromJson(std::shared_ptr<const physics::CollisionMesh>& v, JsonIn j, ReadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        std::shared_ptr<render::Mesh> mesh;
        if (!FieldCodec<std::shared_ptr<render::Mesh>>::FromJson(mesh, j, ctx)) return false;
        std::string error;
        v = physics::CollisionMesh::FromRenderMesh(mesh, error);
        if (!v) ctx.Error(error);
        return v != nullptr;
    }
};

} // namespace engine
