/*
 * Turns a content path into a parsed glTF model, and a path with a "#" part into one mesh or
 * material of it. Load normalises the path, answers from a per-world cache while the file's
 * version is unchanged, and otherwise reads the bytes, lets tinygltf parse them and hands the
 * result to ReadModel. The callbacks before it send the library's file access through content
 * paths and decode images with stb_image, noting image failures in a LoadState that lives for one
 * load. LoadMesh and LoadMaterial both use FindPart, which calls Load and then searches that
 * model's part list.
 */
#include "engine/render/Model.h"

#include "engine/assets/ContentFile.h"
#include "engine/base/WorldLocal.h"
#include "engine/render/GltfLibrary.h"
#include "engine/render/ModelReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine::render {

namespace {

// Larger model or buffer files are refused before they are read.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

struct Cached {
    // What ContentFileVersion gave just before the file was read; a different answer later makes
    // the entry stale.
    std::string version;
    std::shared_ptr<const Model> model;
};
// Keyed by normalised path without a part name, so two spellings that normalise alike share one
// model.
struct Cache {
    std::map<std::string, Cached> models;
};

std::string Lower(std::string s) {
    // tolower is undefined for negative char values, which the bytes of a non-ASCII name can be,
    // hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    // The size test comes first because the subtraction would wrap around for an s shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads a content file whole; false with `error` set when it can't be had.
bool ReadBytes(const std::string& contentPath, std::vector<unsigned char>& out, std::string& error) {
    const std::string file = ContentFilePath(contentPath);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file + ": cannot be opened";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = file + ": the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    // The buffer takes the size measured above, so a file that has shrunk since then fails the
    // read instead of leaving a tail of zeros.
    out.resize(size_t(size));
    if (!in || !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) {
        error = file + ": cannot be read";
        return false;
    }
    return true;
}

// What one load gives the library: the model's folder, and why each image that could not
// be used failed.
struct LoadState {
    // Empty for a model at the top of the content folder.
    std::string folder;
    // Keyed by the image's index in the file, which is how BuildTexture looks the reason up.
    std::map<int, std::string> imageErrors;
};

// The library names files by joining the model's folder and a URI; those are content
// paths here, so a URI can't leave the content folder.
bool ContentFileExists(const std::string& path, void* user) {
    auto* state = static_cast<LoadState*>(user);
    // The library also looks beside the working folder ("./name"); content has one place.
    if (!state->folder.empty() && path.rfind("./", 0) == 0) return false;
    // The reason is dropped here, since the library asks only for yes or no; ReadContentBytes
    // passes it on.
    std::string normalized, why;
    if (!NormalizeContentPath(path, normalized, why)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(ContentFilePath(normalized), ec);
}

std::string SamePath(const std::string& path, void*) { return path; }

bool ReadContentBytes(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*) {
    std::string normalized, why;
    if (!NormalizeContentPath(path, normalized, why)) {
        *err = why;
        return false;
    }
    return ReadBytes(normalized, *out, *err);
}

bool NoWrites(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    *err = "models are read only";
    return false;
}

// PNG and JPEG images, refused by their header's size before any pixel memory is taken.
// A bad image fails only the textures using it, so the load goes on without its pixels.
bool DecodeImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    auto* state = static_cast<LoadState*>(user);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
        // Returning true tells the library to carry on. The entry in imageErrors is what later
        // makes BuildTexture refuse the image.
        state->imageErrors[index] = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return true;
    }
    if (w < 1 || h < 1 || w > Texture2D::kDefaultMaxSize || h > Texture2D::kDefaultMaxSize) {
        state->imageErrors[index] = "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                                    " pixels, more than the " + std::to_string(Texture2D::kDefaultMaxSize) +
                                    " allowed on a side";
        return true;
    }
    // The last argument asks for four bytes per pixel whatever the file holds, while channels
    // still reports the file's own count. A 2 x 2 RGB image therefore gives 16 bytes and a
    // component of 3.
    stbi_uc* decoded = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!decoded) {
        state->imageErrors[index] = std::string("malformed image: ") + stbi_failure_reason();
        return true;
    }
    image->width = w;
    image->height = h;
    image->component = channels;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    stbi_image_free(decoded);
    return true;
}

// The library's messages end in newlines and may hold several lines.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    // A message of two lines, "a" and "b", comes out as "a;b" and fits on one log line.
    for (auto& c : s)
        if (c == '\n') c = ';';
    return s;
}

} // namespace

bool Model::IsModelPath(const std::string& path) {
    // Without a "#" the find gives npos and the whole path is kept. "models/Ship.GLB#Hull" is
    // tested as "models/ship.glb" and accepted.
    const std::string file = Lower(path.substr(0, path.find('#')));
    return EndsWith(file, ".gltf") || EndsWith(file, ".glb");
}

std::shared_ptr<const Model> Model::Load(const std::string& path, std::string& error) {
    std::string normalized, why;
    if (!NormalizeContentPath(path, normalized, why)) {
        error = "'" + path + "': " + why;
        return nullptr;
    }
    if (!IsModelPath(normalized) || normalized.find('#') != std::string::npos) {
        error = ContentFilePath(normalized) + ": a model is a .gltf or .glb file";
        return nullptr;
    }
    auto& cache = WorldStatic<Cache>().models;
    // Taken before the bytes are read: if the file changes in between, the entry carries the older
    // version and the next call reads the file again.
    const std::string version = ContentFileVersion(normalized);
    if (auto it = cache.find(normalized); it != cache.end() && it->second.version == version) return it->second.model;
    // A stale entry goes before the new read, so a failed reload can't serve the old model later.
    // Failures are not cached, so the next call tries again.
    cache.erase(normalized);

    std::vector<unsigned char> bytes;
    if (!ReadBytes(normalized, bytes, error)) return nullptr;
    // The loader's callbacks get a pointer to this, so it has to live until parsing is done.
    LoadState state;
    const auto slash = normalized.find_last_of('/');
    state.folder = slash == std::string::npos ? std::string() : normalized.substr(0, slash);
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&ContentFileExists, &SamePath, &ReadContentBytes, &NoWrites, &state});
    loader.SetImageLoader(&DecodeImage, &state);
    tinygltf::Model gltf;
    std::string err, warn;
    bool ok = false;
    try {
        // The content picks the parser: a .gltf file that starts with "glTF" is read as binary,
        // while a .glb without those four bytes is an error.
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        if (EndsWith(Lower(normalized), ".glb") && !binary) {
            err = "not a binary glTF file (no \"glTF\" header)";
        } else if (binary) {
            // The size fits an unsigned, since ReadBytes stops at 256 MB.
            ok = loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()),
                                             state.folder);
        } else {
            ok = loader.LoadASCIIFromString(&gltf, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), state.folder);
        }
    } catch (const std::exception& e) {
        // An exception thrown while parsing, such as a failed allocation, becomes an ordinary load
        // error.
        ok = false;
        err = e.what();
    }
    if (!ok) {
        error = ContentFilePath(normalized) + ": " + (err.empty() ? std::string("malformed glTF") : Trim(err));
        return nullptr;
    }
    // Null only for trouble with the file as a whole. A model with unusable parts is returned and
    // cached together with their errors.
    auto model = ReadModel(gltf, state.imageErrors, normalized, error);
    if (!model) return nullptr;
    cache[normalized] = {version, model};
    return model;
}

namespace {

// `parts` points to the Model member to search, so one body serves meshes and materials; `kind`
// has to be the matching prefix word. "#material:Rim" looks for "Rim" when a material is wanted
// and is an error when a mesh is.
template <class T>
std::shared_ptr<T> FindPart(const std::string& path, const char* kind, const std::vector<Model::Part<T>> Model::*parts,
                            std::string& error) {
    const auto hash = path.find('#');
    auto model = Model::Load(path.substr(0, hash), error);
    if (!model) return nullptr;
    const std::string file = ContentFilePath(model->assetPath);
    std::string key = hash == std::string::npos ? std::string() : path.substr(hash + 1);
    for (const char* named : {"mesh", "material", "texture"}) {
        const std::string prefix = std::string(named) + ":";
        if (key.rfind(prefix, 0) != 0) continue;
        if (std::string_view(named) != kind) {
            error = file + ": '" + key + "' names a " + named + " where a " + kind + " is wanted";
            return nullptr;
        }
        key = key.substr(prefix.size());
    }
    const auto& list = (*model).*parts;
    const bool number = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
    const Model::Part<T>* found = nullptr;
    if (key.empty()) {
        if (!list.empty()) found = &list[0];
    } else if (number) {
        // At most nine digits keep stoul from overflowing; a longer number finds nothing. In a
        // list of three parts "2" finds the last one and "3" finds none.
        if (key.size() < 10 && std::stoul(key) < list.size()) found = &list[std::stoul(key)];
    } else {
        // Names may repeat, and the first match wins.
        for (auto& part : list)
            if (part.name == key) {
                found = &part;
                break;
            }
    }
    if (!found) {
        std::string names;
        for (auto& part : list) names += (names.empty() ? "" : ", ") + part.name;
        error = file + ": has no " + kind + (key.empty() ? std::string() : (number ? " " : " named '") + key +
                                                                           (number ? "" : "'")) +
                " (its " + kind + (std::string_view(kind) == "mesh" ? "es: " : "s: ") + (names.empty() ? "none" : names) + ")";
        return nullptr;
    }
    // A part can be found and still be unusable; the caller then gets the reason recorded when the
    // file was read.
    if (!found->asset) error = found->error;
    return found->asset;
}

} // namespace

std::shared_ptr<Mesh> Model::LoadMesh(const std::string& path, std::string& error) {
    // The asset is the one the cached model holds, so callers asking for the same part share one
    // object.
    return FindPart(path, "mesh", &Model::meshes, error);
}

std::shared_ptr<Material> Model::LoadMaterial(const std::string& path, std::string& error) {
    return FindPart(path, "material", &Model::materials, error);
}

} // namespace engine::render
