/*
 * Turns the JSON text of a mesh into a Mesh. LoadMeshFile reads the whole file and passes its text
 * to ParseMeshFile, which parses the JSON, gathers the arrays into a MeshData and hands that to
 * Mesh::FromData. The first fault ends the work and travels back as an error, without a partial
 * mesh. MeshCache puts one cache, shared by the whole program, in front of LoadMeshFile.
 */
#include "engine/render/mesh_file.h"

#include "engine/core/file_cache.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scenefile/json_document.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads `key` as a flat array of numbers in groups of `group`; empty when absent and
// not `required`.
Status ReadNumbers(const Json& root, const char* key, size_t group, bool required, std::vector<float>& out) {
    // ParseMesh reuses one vector for several keys; without this, a file with no normals would get
    // its positions as normals.
    out.clear();
    const auto found = root.find(key);
    if (found == root.end()) {
        if (required) return Error{std::string("/") + key + ": missing"};
        return {};
    }
    if (!found->is_array()) return Error{std::string("/") + key + ": expected an array of numbers"};
    // Callers step through `out` a group at a time without checking the end: 8 numbers in groups
    // of 3 would make them read past it.
    if (found->size() % group != 0)
        return Error{std::string("/") + key + ": " + std::to_string(found->size()) +
                     " numbers is not a multiple of " + std::to_string(group)};
    out.reserve(found->size());
    for (size_t i = 0; i < found->size(); ++i) {
        const Json& value = (*found)[i];
        // Tested as a float, the type stored: 1e39 is finite as a double but too large for a
        // float.
        if (!value.is_number() || !std::isfinite(value.get<float>()))
            return Error{std::string("/") + key + "/" + std::to_string(i) + ": expected a finite number"};
        out.push_back(value.get<float>());
    }
    return {};
}

Status ReadIndices(const Json& root, std::vector<uint32_t>& out) {
    const auto found = root.find("indices");
    if (found == root.end()) return Error{"/indices: missing"};
    if (!found->is_array()) return Error{"/indices: expected an array of whole numbers"};
    out.reserve(found->size());
    for (size_t i = 0; i < found->size(); ++i) {
        const Json& value = (*found)[i];
        // The parser marks only whole numbers without a minus sign as unsigned, so -1 and 2.0 are
        // refused; 4294967296 is refused before the narrowing below could turn it into 0.
        if (!value.is_number_unsigned() || value.get<uint64_t>() > UINT32_MAX)
            return Error{"/indices/" + std::to_string(i) + ": expected a whole number from 0"};
        out.push_back(value.get<uint32_t>());
    }
    return {};
}

// Colors are not read from the file, so they stay empty, which stands for white.
Result<MeshData> ParseMesh(const Json& root) {
    if (!root.is_object()) return Error{"expected an object with positions and indices"};
    MeshData data;
    std::vector<float> numbers;
    if (Status s = ReadNumbers(root, "positions", 3, true, numbers); !s) return Error{s.ErrorText()};
    for (size_t i = 0; i < numbers.size(); i += 3) data.positions.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
    if (Status s = ReadNumbers(root, "normals", 3, false, numbers); !s) return Error{s.ErrorText()};
    for (size_t i = 0; i < numbers.size(); i += 3) data.normals.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
    if (Status s = ReadNumbers(root, "uvs", 2, false, numbers); !s) return Error{s.ErrorText()};
    for (size_t i = 0; i < numbers.size(); i += 2) data.uvs.emplace_back(numbers[i], numbers[i + 1]);
    if (Status s = ReadIndices(root, data.indices); !s) return Error{s.ErrorText()};
    return data;
}

FileCache<Mesh>& Cache() {
    static FileCache<Mesh> cache;
    return cache;
}

}  // namespace

Result<Mesh> ParseMeshFile(const std::string& text, const std::string& file) {
    auto root = ParseJsonText(text, file);
    // ParseJsonText was given the file name, so it is not added again here as it is for the later
    // errors.
    if (!root) return Error{root.ErrorText()};
    auto parsed = ParseMesh(root.Value());
    if (!parsed) return Error{file + ": " + parsed.ErrorText()};
    auto mesh = Mesh::FromData(std::move(parsed.Value()), std::filesystem::path(file).stem().string());
    if (!mesh) return Error{file + ": " + mesh.ErrorText()};
    return mesh;
}

Result<Mesh> LoadMeshFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{name + ": cannot open the file"};
    std::stringstream text;
    text << in.rdbuf();
    // An empty file sets no badbit on `in`; it goes on to the parser as empty text.
    if (in.bad()) return Error{name + ": cannot read the file"};
    return ParseMeshFile(text.str(), name);
}

Result<std::shared_ptr<const Mesh>> MeshCache::Load(const std::filesystem::path& file) {
    return Cache().Load(file, [](const std::filesystem::path& path) { return LoadMeshFile(path); });
}

void MeshCache::Clear() { Cache().Clear(); }

}  // namespace engine
