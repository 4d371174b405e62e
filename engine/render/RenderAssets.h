#pragma once
// Presentation data as content: materials, textures, sprites, sprite sheets and meshes,
// loaded by content path once per world and shared by everything that names them.
//
//   textures/hull.png                   a PNG image (Texture2D)
//   materials/Hull.material.json        {"type": "material", "shader": "Standard", "renderQueue": 2000,
//                                        "keywords": ["_EMISSION"], "properties": {"_Dissolve": 0.5,
//                                        "_Color": {"color": [1, 0, 0, 1]}, "_Tint": {"vector": [0, 0, 0, 1]},
//                                        "_Mode": {"int": 2}, "_MainTex": {"texture": "textures/hull.png"}}}
//   sprites/Icon.sprite.json            {"type": "sprite", "texture": "...png", "rect": [x, y, w, h],
//                                        "pivot": [0.5, 0.5], "border": [l, b, r, t], "pixelsPerUnit": 100}
//   sprites/Icons.spritesheet.json      {"type": "spriteSheet", "texture": "...png",
//                                        "glyphs": [{"name": "a", "unicode": 57344, "rect": [...], "scale": 1}]}
//   meshes/Ramp.mesh.json               {"type": "mesh", "vertices": [[x, y, z], ...], "normals": [...],
//                                        "colors": [...], "uv0": [[u, v], ...] (to "uv7"), "subMeshes": [[0, 1, 2], ...]}
//   effects/Damage.volumeprofile.json  {"type": "volumeProfile", "components": [{"type": "Vignette",
//                                        "intensity": 0.3, "color": [1, 0, 0, 1]}, {"type": "ChromaticAberration",
//                                        "active": true, "intensity": 0.1}]} (a parameter named is overridden)
//   primitive:Cube                      a shared primitive (Sphere, Capsule, Cylinder, Cube, Plane, Quad)
//   models/Ship.glb (or .gltf)          a glTF 2.0 model (Model.h): its parts by "#[kind:]key",
//     models/Ship.glb                     in a mesh field its first mesh, in a material field its first material
//     models/Ship.glb#Hull                the mesh (in a material field: the material) named Hull
//     models/Ship.glb#mesh:Hull           the mesh named Hull; "#mesh:2" the third mesh (a number is an index)
//     models/Ship.glb#material:Rim        the material named Rim; "#material:0" the first
//                                         A model's mesh has one sub-mesh per glTF primitive, in order,
//                                         and the materials of its primitives are those of the file. The
//                                         same path in {"prefab": ...} instantiates the file's node tree
//                                         (ModelPrefab.h).
//
// A sprite path may also name a PNG: the sprite covers the whole image. Authored fields
// name them as {"asset": "path"} (or the path as a string); a mesh field also takes
// {"primitive": "Cube"}. A failed load is logged with the file and the place in it and
// answers null; nothing is cached, so a mended file loads on the next try.
#include "engine/core/FieldCodecs.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine::render {

class RenderAssets {
public:
    static std::shared_ptr<Material> LoadMaterial(const std::string& path, std::string& error);
    static std::shared_ptr<Texture2D> LoadTexture(const std::string& path, std::string& error);
    static std::shared_ptr<Sprite> LoadSprite(const std::string& path, std::string& error);
    static std::shared_ptr<SpriteSheet> LoadSpriteSheet(const std::string& path, std::string& error);
    static std::shared_ptr<Mesh> LoadMesh(const std::string& path, std::string& error);
    static std::shared_ptr<VolumeProfile> LoadVolumeProfile(const std::string& path, std::string& error);

    // The same with errors only logged.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path);
};

// Which loader serves a field of type std::shared_ptr<T>.
template <class T>
struct RenderAssetLoader;
template <>
struct RenderAssetLoader<Material> {
    static constexpr const char* kind = "material";
    static std::shared_ptr<Material> Load(const std::string& p, std::string& e) { return RenderAssets::LoadMaterial(p, e); }
};
template <>
struct RenderAssetLoader<Texture2D> {
    static constexpr const char* kind = "texture";
    static std::shared_ptr<Texture2D> Load(const std::string& p, std::string& e) { return RenderAssets::LoadTexture(p, e); }
};
template <>
struct RenderAssetLoader<Texture> {
    static constexpr const char* kind = "texture";
    static std::shared_ptr<Texture> Load(const std::string& p, std::string& e) { return RenderAssets::LoadTexture(p, e); }
};
template <>
struct RenderAssetLoader<Sprite> {
    static constexpr const char* kind = "sprite";
    static std::shared_ptr<Sprite> Load(const std::string& p, std::string& e) { return RenderAssets::LoadSprite(p, e); }
};
template <>
struct RenderAssetLoader<SpriteSheet> {
    static constexpr const char* kind = "sprite sheet";
    static std::shared_ptr<SpriteSheet> Load(const std::string& p, std::string& e) {
        return RenderAssets::LoadSpriteSheet(p, e);
    }
};
template <>
struct RenderAssetLoader<Mesh> {
    static constexpr const char* kind = "mesh";
    static std::shared_ptr<Mesh> Load(const std::string& p, std::string& e) { return RenderAssets::LoadMesh(p, e); }
};

template <>
struct RenderAssetLoader<VolumeProfile> {
    static constexpr const char* kind = "volume profile";
    static std::shared_ptr<VolumeProfile> Load(const std::string& p, std::string& e) {
        return RenderAssets::LoadVolumeProfile(p, e);
    }
};

template <class T>
std::shared_ptr<T> RenderAssets::Load(const std::string& path) {
    std::string error;
    return RenderAssetLoader<T>::Load(path, error);
}

} // namespace engine::render

namespace engine {

// Presentation assets in authored fields: shared on cloning, written as their content path.
template <class T>
    requires requires { render::RenderAssetLoader<T>::kind; }
struct FieldCodec<std::shared_ptr<T>> : PlainCopy<std::shared_ptr<T>> {
    static std::string Name() { return std::string("std::shared_ptr<") + detail::CppTypeName<T>() + ">"; }
    static void ToJson(const std::shared_ptr<T>& v, JsonOut out, WriteContext& ctx) {
        out.Null();
        if (!v) return;
        if (v->assetPath.empty()) {
            ctx.Problem(std::string("a ") + render::RenderAssetLoader<T>::kind + " made at run time has no content path");
            return;
        }
        if (v->assetPath.rfind("primitive:", 0) == 0)
            out.Member("primitive").String(v->assetPath.substr(10));
        else
            out.Member("asset").String(v->assetPath);
    }
    static bool FromJson(std::shared_ptr<T>& v, JsonIn j, ReadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        std::string path;
        auto asset = j.size() == 1 ? j.find("asset") : std::nullopt;
        auto primitive = j.size() == 1 ? j.find("primitive") : std::nullopt;
        if (j.is_string())
            path = j.get_string();
        else if (asset && asset->is_string())
            path = asset->get_string();
        else if (primitive && primitive->is_string())
            path = "primitive:" + primitive->get_string();
        else {
            ctx.Error(std::string("expected a ") + render::RenderAssetLoader<T>::kind +
                      ": {\"asset\": \"content path\"} or null");
            return false;
        }
        std::string error;
        auto loaded = render::RenderAssetLoader<T>::Load(path, error);
        if (!loaded) {
            ctx.Error(error);
            return false;
        }
        v = std::move(loaded);
        return true;
    }
};

} // namespace engine
