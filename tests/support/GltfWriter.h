#pragma once
// Writes small glTF 2.0 files for tests: one binary buffer of views and accessors, saved
// as a .gltf with the buffer embedded (or beside it) or as a .glb.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testkit {

class GltfWriter {
public:
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<std::uint8_t> bin;

    // Appends an entry to one of the document's arrays; answers its index.
    int Add(const char* array, nlohmann::json entry) {
        auto& list = doc[array];
        if (list.is_null()) list = nlohmann::json::array();
        list.push_back(std::move(entry));
        return int(list.size()) - 1;
    }

    int View(const void* data, size_t size) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t at = bin.size();
        bin.resize(at + size);
        std::memcpy(bin.data() + at, data, size);
        return Add("bufferViews", {{"buffer", 0}, {"byteOffset", at}, {"byteLength", size}});
    }

    // Float elements of `type` ("VEC3", "VEC2", ...), `width` floats each.
    int Floats(const std::vector<float>& values, const char* type, int width) {
        const int view = View(values.data(), values.size() * sizeof(float));
        return Add("accessors", {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / size_t(width)},
                                 {"type", type}});
    }

    template <class Index>
    int Indices(const std::vector<Index>& values) {
        const int view = View(values.data(), values.size() * sizeof(Index));
        const int component = sizeof(Index) == 1 ? 5121 : sizeof(Index) == 2 ? 5123 : 5125;
        return Add("accessors", {{"bufferView", view}, {"componentType", component}, {"count", values.size()},
                                 {"type", "SCALAR"}});
    }

    // A PNG in the buffer; answers the texture that shows it.
    int Texture(const std::vector<std::uint8_t>& png) {
        const int view = View(png.data(), png.size());
        const int image = Add("images", {{"bufferView", view}, {"mimeType", "image/png"}});
        return Add("textures", {{"source", image}});
    }

    // A document with one mesh node per mesh in one scene, unless nodes were added.
    nlohmann::json Document() const {
        nlohmann::json d = doc;
        if (!d.contains("nodes") && d.contains("meshes")) {
            d["nodes"] = nlohmann::json::array();
            d["scenes"] = {{{"nodes", nlohmann::json::array()}}};
            for (size_t m = 0; m < d["meshes"].size(); ++m) {
                d["nodes"].push_back({{"mesh", m}});
                d["scenes"][0]["nodes"].push_back(m);
            }
        }
        return d;
    }

    // The document with the buffer embedded as a data URI.
    std::string Gltf() const {
        nlohmann::json d = Document();
        d["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
        return d.dump();
    }

    // The document naming its buffer as a file beside it.
    std::string GltfWithBuffer(const std::string& uri) const {
        nlohmann::json d = Document();
        d["buffers"] = {{{"byteLength", bin.size()}, {"uri", uri}}};
        return d.dump();
    }

    std::vector<std::uint8_t> Glb() const {
        nlohmann::json d = Document();
        d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string json = d.dump();
        while (json.size() % 4) json.push_back(' ');
        std::vector<std::uint8_t> chunk = bin;
        while (chunk.size() % 4) chunk.push_back(0);
        std::vector<std::uint8_t> out;
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
        };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        u32(2);
        u32(std::uint32_t(12 + 8 + json.size() + 8 + chunk.size()));
        u32(std::uint32_t(json.size()));
        u32(0x4E4F534A); // JSON
        out.insert(out.end(), json.begin(), json.end());
        u32(std::uint32_t(chunk.size()));
        u32(0x004E4942); // BIN
        out.insert(out.end(), chunk.begin(), chunk.end());
        return out;
    }

    static std::string Base64(const std::vector<std::uint8_t>& bytes) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            std::uint32_t v = std::uint32_t(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= std::uint32_t(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= bytes[i + 2];
            out += digits[(v >> 18) & 63];
            out += digits[(v >> 12) & 63];
            out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
            out += i + 2 < bytes.size() ? digits[v & 63] : '=';
        }
        return out;
    }
};

} // namespace testkit
