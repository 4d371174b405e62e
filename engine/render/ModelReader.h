#pragma once
// The glTF library's model turned into the engine's (Model.h): geometry, materials, textures
// and nodes checked part by part and mirrored to the engine's handedness.
#include "engine/render/GltfLibrary.h"
#include "engine/render/Model.h"

#include <map>
#include <memory>
#include <string>

namespace engine::render {

// `imageErrors` says why each image that has no pixels could not be decoded. Null with
// `error` set when the file as a whole can't be used (its node tree, a required extension).
std::shared_ptr<Model> ReadModel(const tinygltf::Model& gltf, const std::map<int, std::string>& imageErrors,
                                 const std::string& path, std::string& error);

} // namespace engine::render
