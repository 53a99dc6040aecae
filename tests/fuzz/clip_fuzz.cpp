// Animation clip files: any text is read or refused with errors naming the file.

#include "engine/animation/animation_clip_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = engine::ParseAnimationClip(fuzz::Text(data, size), "anim/Fuzz.json");
    fuzz::Require(clip.Ok() || clip.ErrorText().starts_with("anim/Fuzz.json: "));
    return 0;
}
