// Scene and template files: any text is built or refused with errors naming the file.

#include "engine/scene/template.h"
#include "engine/scenefile/scene_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    static engine::TemplateCache templates(FPS_ASSET_DIR);
    auto builder = engine::SceneFileBuilder::FromText(FPS_ASSET_DIR, "scenes/Fuzz.json", fuzz::Text(data, size), templates);
    if (!builder) {
        fuzz::Require(builder.ErrorText().starts_with("scenes/Fuzz.json: "));
        return 0;
    }
    while (!builder.Value()->BuildSome(64)) {
    }
    const engine::Status finished = builder.Value()->Finish();
    fuzz::Require(finished.Ok() || finished.ErrorText().starts_with("scenes/Fuzz.json: "));
    builder.Value()->TakeRoots();
    return 0;
}
