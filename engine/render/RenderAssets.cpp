/*
 * Loads textures, materials, sprites, sprite sheets, meshes and volume profiles by content path
 * and caches them per world, so that later requests for a path share one object. JSON assets take
 * a common route: ReadDocument normalises the path and checks the document's type, a LoadContext
 * gathers errors while fields are read, and Finish turns them into the caller's message. An asset
 * is cached only when it loaded without errors, so a failed load is tried afresh next time.
 * Sprites, sheets and material properties get their images through LoadTexture and so share its
 * cache.
 */
#include "engine/render/RenderAssets.h"

#include "engine/render/Model.h"

#include "engine/assets/ContentFile.h"
#include "engine/core/FieldJson.h"
#include "engine/base/Exceptions.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <map>
#include <optional>

namespace engine::render {

namespace {

// Keys are normalised content paths, so different spellings of a path meet in one entry. The maps
// share ownership, which keeps an asset alive while its entry stands.
struct Cache {
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
    std::map<std::string, std::shared_ptr<SpriteSheet>> sheets;
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    std::map<std::string, std::shared_ptr<VolumeProfile>> profiles;
    // The file version each cached material and mesh was read at: while it stands, a
    // reference is answered without reading the file again.
    std::map<std::string, std::string> versions;
};

Cache& State() { return WorldStatic<Cache>(); }

// The cached asset of `path` when its file is as it was read; null otherwise (the caller
// reads the file, which also reports a file that is gone).
template <class T>
std::shared_ptr<T> Unchanged(const std::map<std::string, std::shared_ptr<T>>& cache, const std::string& path) {
    std::string normalized, why;
    if (!NormalizeContentPath(path, normalized, why)) return nullptr;
    auto it = cache.find(normalized);
    if (it == cache.end()) return nullptr;
    auto version = State().versions.find(normalized);
    if (version == State().versions.end() || version->second != ContentFileVersion(normalized)) return nullptr;
    return it->second;
}

// The size test must come first: for a shorter string the unsigned subtraction would wrap round
// and compare would throw std::out_of_range.
bool EndsWith(const std::string& s, const char* suffix) {
    std::string_view tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Collects the first problem for the caller; every problem is logged with its place.
class LoadContext : public ContentReadContext {
public:
    using ContentReadContext::ContentReadContext;
    // Fail and ReadField fill this. An error logged straight through Error counts in errorCount()
    // but leaves it empty, and Finish covers that case.
    std::string first;
    void Fail(std::string_view message) {
        if (first.empty()) first = Describe(message);
        Error(message);
    }
};

// Reads the document of a JSON asset of `kind`; null with error set when it can't be had.
std::optional<nlohmann::json> ReadDocument(const std::string& path, const char* kind, std::string& normalized,
                                           std::string& error) {
    // normalized is an output as well: the callers use it as the cache key and as the asset's
    // path.
    std::string why;
    if (!NormalizeContentPath(path, normalized, why)) {
        error = "'" + path + "': " + why;
        return std::nullopt;
    }
    auto doc = ReadContentFile(normalized, error);
    if (!doc) return std::nullopt;
    if (!doc->is_object() || !doc->contains("type") || (*doc)["type"] != kind) {
        error = ContentFilePath(normalized) + ": expected a document with \"type\": \"" + kind + "\"";
        return std::nullopt;
    }
    return doc;
}

// Gives true for a missing key and leaves out alone, so the value the caller put there serves as
// the default. FieldFromJson reports to ctx without filling first, so when this read added an
// error the place is recorded here, while the scope still names the key.
template <class T>
bool ReadField(LoadContext& ctx, const nlohmann::json& doc, const char* key, T& out) {
    if (!doc.contains(key)) return true;
    ReadContext::Scope at(ctx, key);
    int before = ctx.errorCount();
    bool ok = FieldFromJson(out, doc[key], ctx);
    if (!ok && ctx.first.empty() && ctx.errorCount() > before) ctx.first = ctx.Describe("invalid value");
    return ok;
}

// A bare number is stored as a float, even a whole one: 2 becomes 2.0, and an int must be written
// {"int": 2}. The other forms are objects with exactly one key, the kind. An unknown kind, or a
// float, int or texture entry with the wrong value type, falls through to the message at the end,
// while a bad color or vector returns false at once.
bool ReadProperty(LoadContext& ctx, Material& m, const std::string& name, const nlohmann::json& value) {
    ReadContext::Scope at(ctx, name);
    if (value.is_number()) {
        m.SetFloat(name, value.get<float>());
        return true;
    }
    if (value.is_object() && value.size() == 1) {
        const std::string kind = value.begin().key();
        const auto& v = value.begin().value();
        if (kind == "float" && v.is_number()) {
            m.SetFloat(name, v.get<float>());
            return true;
        }
        if (kind == "int" && v.is_number_integer()) {
            m.SetInt(name, v.get<int>());
            return true;
        }
        if (kind == "color") {
            Color c;
            ReadContext::Scope in(ctx, kind);
            if (!FieldFromJson(c, v, ctx)) return false;
            m.SetColor(name, c);
            return true;
        }
        if (kind == "vector") {
            Vector4 x;
            ReadContext::Scope in(ctx, kind);
            if (!FieldFromJson(x, v, ctx)) return false;
            m.SetVector(name, x);
            return true;
        }
        if (kind == "texture" && (v.is_string() || v.is_null())) {
            if (v.is_null()) {
                m.SetTexture(name, nullptr);
                return true;
            }
            std::string error;
            auto texture = RenderAssets::LoadTexture(v.get<std::string>(), error);
            if (!texture) {
                ctx.Fail(error);
                return false;
            }
            m.SetTexture(name, texture);
            return true;
        }
    }
    ctx.Fail("expected a number or one of {\"float\": n}, {\"int\": n}, {\"color\": [r, g, b, a]}, "
             "{\"vector\": [x, y, z, w]}, {\"texture\": \"path\"}");
    return false;
}

// Null comes back only with a Fail already made, so the callers can go straight to Finish for the
// message.
std::shared_ptr<Texture2D> TextureField(LoadContext& ctx, const nlohmann::json& doc) {
    ReadContext::Scope at(ctx, "texture");
    if (!doc.contains("texture") || !doc["texture"].is_string()) {
        ctx.Fail("expected the content path of a PNG image");
        return nullptr;
    }
    std::string error;
    auto texture = RenderAssets::LoadTexture(doc["texture"].get<std::string>(), error);
    if (!texture) ctx.Fail(error);
    return texture;
}

// To be called after a load has failed. The general text stands in when the errors never reached
// first.
std::string Finish(LoadContext& ctx) { return ctx.first.empty() ? ctx.file() + ": malformed" : ctx.first; }

} // namespace

std::shared_ptr<Texture2D> RenderAssets::LoadTexture(const std::string& path, std::string& error) {
    std::string normalized, why;
    if (!NormalizeContentPath(path, normalized, why)) {
        error = "'" + path + "': " + why;
        return nullptr;
    }
    // operator[] adds an empty entry for a new path, so both failures below erase it again to keep
    // null textures out of the cache. slot must not be used after such an erase.
    auto& slot = State().textures[normalized];
    if (slot) return slot;
    if (!EndsWith(normalized, ".png")) {
        State().textures.erase(normalized);
        error = ContentFilePath(normalized) + ": a texture is a .png file";
        return nullptr;
    }
    auto texture = LoadPngFile(ContentFilePath(normalized), error);
    if (!texture) {
        State().textures.erase(normalized);
        return nullptr;
    }
    // For "ui/icon.png" the part after the slash is "icon.png", and dropping 4 characters leaves
    // "icon". The suffix test above guarantees that those 4 are there.
    auto slash = normalized.find_last_of('/');
    texture->name = normalized.substr(slash == std::string::npos ? 0 : slash + 1);
    texture->name.resize(texture->name.size() - 4);
    texture->assetPath = normalized;
    State().textures[normalized] = texture;
    return texture;
}

// Model paths are handed over before this cache is consulted. Otherwise the order is cheapest
// first: an unchanged cached file, then the document, then a cached object, and only then a new
// material.
std::shared_ptr<Material> RenderAssets::LoadMaterial(const std::string& path, std::string& error) {
    if (Model::IsModelPath(path)) return Model::LoadMaterial(path, error);
    if (auto cached = Unchanged(State().materials, path)) return cached;
    std::string normalized;
    auto doc = ReadDocument(path, "material", normalized, error);
    if (!doc) return nullptr;
    // Finds an object when the file's version has changed since it was cached: the document was
    // read and its type checked, but the existing object is returned with its values as they were.
    if (auto it = State().materials.find(normalized); it != State().materials.end()) return it->second;
    LoadContext ctx(normalized);
    ctx.CheckKeys(*doc, {"type", "name", "shader", "renderQueue", "keywords", "properties"});
    auto m = std::make_shared<Material>();
    m->name = doc->value("name", normalized);
    bool ok = true;
    std::string shader = m->shader();
    // The call stands left of && so that it runs even after an earlier failure, and one load logs
    // the problems of all fields.
    ok = ReadField(ctx, *doc, "shader", shader) && ok;
    m->SetShader(shader);
    ok = ReadField(ctx, *doc, "renderQueue", m->renderQueue) && ok;
    std::vector<std::string> keywords;
    ok = ReadField(ctx, *doc, "keywords", keywords) && ok;
    for (auto& k : keywords) m->EnableKeyword(k);
    if (doc->contains("properties")) {
        ReadContext::Scope at(ctx, "properties");
        const auto& props = (*doc)["properties"];
        if (!props.is_object()) {
            ctx.Fail("expected an object of named properties");
            ok = false;
        } else {
            for (auto it = props.begin(); it != props.end(); ++it) ok = ReadProperty(ctx, *m, it.key(), it.value()) && ok;
        }
    }
    if (!ok || ctx.errorCount() > 0) {
        error = Finish(ctx);
        return nullptr;
    }
    m->assetPath = normalized;
    State().materials[normalized] = m;
    // Recorded together with the object; without this entry Unchanged would answer null and each
    // request would read the file.
    State().versions[normalized] = ContentFileVersion(normalized);
    return m;
}

std::shared_ptr<Sprite> RenderAssets::LoadSprite(const std::string& path, std::string& error) {
    // An image path gives a sprite over the whole texture with its pivot at 0.5, 0.5. The key is
    // the texture's assetPath, because path itself has not been normalised here.
    if (EndsWith(path, ".png")) {
        auto texture = LoadTexture(path, error);
        if (!texture) return nullptr;
        auto& slot = State().sprites[texture->assetPath];
        if (!slot) {
            slot = Sprite::Create(texture, Rect(0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)),
                                  {0.5f, 0.5f});
            slot->assetPath = texture->assetPath;
        }
        return slot;
    }
    std::string normalized;
    // Runs before the cache lookup, so even a cached sprite needs its file to be readable and of
    // the right type.
    auto doc = ReadDocument(path, "sprite", normalized, error);
    if (!doc) return nullptr;
    if (auto it = State().sprites.find(normalized); it != State().sprites.end()) return it->second;
    LoadContext ctx(normalized);
    ctx.CheckKeys(*doc, {"type", "name", "texture", "rect", "pivot", "border", "pixelsPerUnit"});
    auto texture = TextureField(ctx, *doc);
    if (!texture) {
        error = Finish(ctx);
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->name = doc->value("name", texture->name);
    // Set ahead of ReadField, so a document without a rect covers the whole texture.
    sprite->rect = Rect(0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height));
    ReadField(ctx, *doc, "rect", sprite->rect);
    ReadField(ctx, *doc, "pivot", sprite->pivot);
    ReadField(ctx, *doc, "border", sprite->border);
    ReadField(ctx, *doc, "pixelsPerUnit", sprite->pixelsPerUnit);
    {
        ReadContext::Scope at(ctx, "rect");
        const Rect& r = sprite->rect;
        // Touching the far edge is allowed: in a texture 64 wide, x 32 with width 32 ends at 64
        // and passes, while width 40 ends at 72 and fails.
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.xMax() > static_cast<float>(texture->width) ||
            r.yMax() > static_cast<float>(texture->height))
            ctx.Fail("the rect must lie inside the " + std::to_string(texture->width) + " x " +
                     std::to_string(texture->height) + " texture");
    }
    if (sprite->pixelsPerUnit <= 0) {
        ReadContext::Scope at(ctx, "pixelsPerUnit");
        ctx.Fail("must be above 0");
    }
    if (ctx.errorCount() > 0) {
        error = Finish(ctx);
        return nullptr;
    }
    sprite->assetPath = normalized;
    State().sprites[normalized] = sprite;
    return sprite;
}

std::shared_ptr<SpriteSheet> RenderAssets::LoadSpriteSheet(const std::string& path, std::string& error) {
    std::string normalized;
    auto doc = ReadDocument(path, "spriteSheet", normalized, error);
    if (!doc) return nullptr;
    if (auto it = State().sheets.find(normalized); it != State().sheets.end()) return it->second;
    LoadContext ctx(normalized);
    ctx.CheckKeys(*doc, {"type", "name", "texture", "glyphs"});
    auto texture = TextureField(ctx, *doc);
    if (!texture) {
        error = Finish(ctx);
        return nullptr;
    }
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->texture = texture;
    sheet->name = doc->value("name", normalized);
    ReadContext::Scope at(ctx, "glyphs");
    // One branch is a temporary, so the expression makes a copy, and the const reference keeps it
    // alive to the end of the function. A missing list counts as empty and gives a sheet without
    // glyphs.
    const auto& glyphs = doc->contains("glyphs") ? (*doc)["glyphs"] : nlohmann::json::array();
    if (!glyphs.is_array()) ctx.Fail("expected an array of glyphs");
    // is_array() is tested again because the failure above does not return, and indexing a string
    // or an object by number would throw.
    for (size_t i = 0; glyphs.is_array() && i < glyphs.size(); ++i) {
        ReadContext::Scope in(ctx, i);
        const auto& g = glyphs[i];
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
            ctx.Fail("expected a glyph with a name");
            continue;
        }
        ctx.CheckKeys(g, {"name", "unicode", "rect", "scale"});
        SpriteGlyph glyph;
        glyph.name = g["name"].get<std::string>();
        std::uint32_t unicode = 0;
        ReadField(ctx, g, "unicode", unicode);
        glyph.unicode = static_cast<char32_t>(unicode);
        ReadField(ctx, g, "rect", glyph.rect);
        ReadField(ctx, g, "scale", glyph.scale);
        // Must come before push_back, or the glyph would find itself.
        if (sheet->IndexOf(glyph.name) >= 0) ctx.Fail("a glyph named '" + glyph.name + "' comes earlier in the sheet");
        sheet->glyphs.push_back(glyph);
    }
    if (ctx.errorCount() > 0) {
        error = Finish(ctx);
        return nullptr;
    }
    sheet->assetPath = normalized;
    State().sheets[normalized] = sheet;
    return sheet;
}

std::shared_ptr<Mesh> RenderAssets::LoadMesh(const std::string& path, std::string& error) {
    if (Model::IsModelPath(path)) return Model::LoadMesh(path, error);
    // The prefix is 10 characters long, so "primitive:Cube" leaves "Cube". These shapes come from
    // Mesh and are not entered in this cache.
    if (path.rfind("primitive:", 0) == 0) {
        auto type = TryParseEnum<PrimitiveType>(path.substr(10));
        if (!type) {
            error = "'" + path.substr(10) + "' is not a primitive mesh (Sphere, Capsule, Cylinder, Cube, Plane, Quad)";
            return nullptr;
        }
        return Mesh::SharedPrimitive(*type);
    }
    if (auto cached = Unchanged(State().meshes, path)) return cached;
    std::string normalized;
    auto doc = ReadDocument(path, "mesh", normalized, error);
    if (!doc) return nullptr;
    if (auto it = State().meshes.find(normalized); it != State().meshes.end()) return it->second;
    LoadContext ctx(normalized);
    ctx.CheckKeys(*doc, {"type", "name", "vertices", "normals", "colors", "uv0", "uv1", "uv2", "uv3", "uv4", "uv5",
                         "uv6", "uv7", "subMeshes"});
    auto mesh = std::make_shared<Mesh>();
    mesh->name = doc->value("name", normalized);
    std::vector<Vector3> vertices, normals;
    std::vector<Color> colors;
    std::vector<std::vector<int>> subMeshes;
    ReadField(ctx, *doc, "vertices", vertices);
    ReadField(ctx, *doc, "normals", normals);
    ReadField(ctx, *doc, "colors", colors);
    ReadField(ctx, *doc, "subMeshes", subMeshes);
    // Must precede checkCount, which compares against the mesh's own vertex count.
    mesh->SetVertices(std::move(vertices));
    auto checkCount = [&](const char* key, size_t count) {
        // An empty list passes, since these lists are optional. With 4 vertices, 3 normals fail.
        if (count != 0 && count != static_cast<size_t>(mesh->vertexCount())) {
            ReadContext::Scope at(ctx, key);
            ctx.Fail("has " + std::to_string(count) + " entries for " + std::to_string(mesh->vertexCount()) + " vertices");
        }
    };
    // The sizes are taken here, before the moves below give the contents away.
    checkCount("normals", normals.size());
    checkCount("colors", colors.size());
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    for (int c = 0; c < Mesh::kUVChannels; ++c) {
        std::string key = "uv" + std::to_string(c);
        if (!doc->contains(key)) continue;
        std::vector<Vector4> uvs;
        // 0 until the first entry sets it; from then on each entry must have that size, so [0, 1]
        // followed by [0, 1, 0] is refused.
        int dims = 0;
        ReadContext::Scope at(ctx, key);
        const auto& list = (*doc)[key];
        if (!list.is_array()) {
            ctx.Fail("expected an array of 2-, 3- or 4-component coordinates");
            continue;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            ReadContext::Scope in(ctx, i);
            const auto& e = list[i];
            if (!e.is_array() || e.size() < 2 || e.size() > 4 || (dims && e.size() != static_cast<size_t>(dims))) {
                ctx.Fail("expected [u, v], [u, v, w] or [u, v, w, t], the same size throughout");
                break;
            }
            dims = static_cast<int>(e.size());
            Vector4 t;
            float* parts[4] = {&t.x, &t.y, &t.z, &t.w};
            for (size_t k = 0; k < e.size(); ++k) FieldFromJson(*parts[k], e[k], ctx);
            uvs.push_back(t);
        }
        checkCount(key.c_str(), uvs.size());
        // The coordinates are gathered as Vector4 whatever their size. This call stands for 4
        // components and for an empty list; for 2 or 3 the channel is set again below with vectors
        // of the size in the file.
        mesh->SetUVs(c, uvs);
        if (dims == 2) {
            std::vector<Vector2> two;
            for (auto& t : uvs) two.emplace_back(t.x, t.y);
            mesh->SetUVs(c, two);
        } else if (dims == 3) {
            std::vector<Vector3> three;
            for (auto& t : uvs) three.emplace_back(t.x, t.y, t.z);
            mesh->SetUVs(c, three);
        }
    }
    {
        ReadContext::Scope at(ctx, "subMeshes");
        for (size_t i = 0; i < subMeshes.size(); ++i) {
            ReadContext::Scope in(ctx, i);
            // A list that SetTriangles refuses with this exception becomes a load error naming the
            // sub-mesh, and the loop goes on with the next.
            try {
                mesh->SetTriangles(subMeshes[i], static_cast<int>(i));
            } catch (const ArgumentException& e) {
                ctx.Fail(e.what());
            }
        }
    }
    if (ctx.errorCount() > 0) {
        error = Finish(ctx);
        return nullptr;
    }
    // Done after the error check, so it works on triangles the mesh has accepted. Normals from the
    // file are kept, and a mesh without sub-meshes is left without any.
    if (mesh->normals().empty() && mesh->subMeshCount() > 0) mesh->RecalculateNormals();
    mesh->assetPath = normalized;
    State().meshes[normalized] = mesh;
    State().versions[normalized] = ContentFileVersion(normalized);
    return mesh;
}

namespace {

// Reads the parameters a profile entry names; each one named is overridden.
class ReadParameters : public VolumeParameterVisitor {
public:
    ReadParameters(LoadContext& ctx, const nlohmann::json& entry) : ctx_(ctx), entry_(entry) {}
    // Starts with the two keys that are not effect parameters; LoadVolumeProfile reads them
    // itself.
    std::vector<std::string> names{"type", "active"};
    void operator()(const char* name, FloatParameter& p) override { Read(name, p); }
    void operator()(const char* name, ColorParameter& p) override { Read(name, p); }
    void operator()(const char* name, BoolParameter& p) override { Read(name, p); }

private:
    template <class T>
    void Read(const char* name, VolumeParameter<T>& p) {
        // Recorded even when the entry lacks the key, so after the visit names holds every
        // parameter that was visited, not just those overridden.
        names.push_back(name);
        if (!entry_.contains(name)) return;
        ReadContext::Scope at(ctx_, name);
        // Works on a copy, and Override runs only on success, so a bad value leaves the parameter
        // as it was.
        T value = p.value;
        if (FieldFromJson(value, entry_[name], ctx_)) p.Override(value);
    }
    LoadContext& ctx_;
    const nlohmann::json& entry_;
};

} // namespace

std::shared_ptr<VolumeProfile> RenderAssets::LoadVolumeProfile(const std::string& path, std::string& error) {
    std::string normalized;
    auto doc = ReadDocument(path, "volumeProfile", normalized, error);
    if (!doc) return nullptr;
    if (auto it = State().profiles.find(normalized); it != State().profiles.end()) return it->second;
    LoadContext ctx(normalized);
    ctx.CheckKeys(*doc, {"type", "name", "components"});
    auto profile = std::make_shared<VolumeProfile>();
    profile->name = doc->value("name", normalized);
    ReadContext::Scope at(ctx, "components");
    const auto& list = doc->contains("components") ? (*doc)["components"] : nlohmann::json::array();
    if (!list.is_array()) ctx.Fail("expected an array of effect overrides");
    for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
        ReadContext::Scope in(ctx, i);
        const auto& entry = list[i];
        // A non-object entry, a missing or non-string type and a name for which CreateComponent
        // gives null all share one message.
        auto component = entry.is_object() && entry.contains("type") && entry["type"].is_string()
                             ? VolumeProfile::CreateComponent(entry["type"].get<std::string>())
                             : nullptr;
        if (!component) {
            ctx.Fail("expected an effect override with a type: Vignette, ChromaticAberration, Bloom or ColorAdjustments");
            continue;
        }
        ReadField(ctx, entry, "active", component->active);
        ReadParameters reader(ctx, entry);
        // The visit both reads the overrides and fills reader.names, so it must come before the
        // check for unknown keys below.
        component->Parameters(reader);
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (std::find(reader.names.begin(), reader.names.end(), it.key()) == reader.names.end()) {
                ReadContext::Scope key(ctx, it.key());
                ctx.Fail(std::string(component->typeName()) + " has no parameter '" + it.key() + "'");
            }
        // Compares type names as text with the components added so far, so it must run before
        // AddComponent takes this one. A second Bloom entry is reported here and fails the whole
        // profile.
        for (auto& existing : profile->components())
            if (std::string_view(existing->typeName()) == component->typeName())
                ctx.Fail(std::string("the profile has a ") + component->typeName() + " override already");
        profile->AddComponent(std::move(component));
    }
    if (ctx.errorCount() > 0) {
        error = Finish(ctx);
        return nullptr;
    }
    profile->assetPath = normalized;
    State().profiles[normalized] = profile;
    return profile;
}

} // namespace engine::render
