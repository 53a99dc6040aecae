// JSON mesh files: any text is read or refused with an error naming the file.

#include "engine/render/mesh_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto mesh = engine::ParseMeshFile(fuzz::Text(data, size), "meshes/Fuzz.json");
    fuzz::Require(mesh.Ok() || mesh.ErrorText().starts_with("meshes/Fuzz.json: "));
    return 0;
}
