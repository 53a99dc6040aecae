// Ogg Vorbis sounds: any bytes decode or are refused naming the file.

#include "engine/audio/audio_clip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = engine::AudioClip::DecodeOgg(fuzz::Bytes(data, size), "sounds/fuzz.ogg");
    if (!clip) {
        fuzz::Require(clip.ErrorText().starts_with("sounds/fuzz.ogg: "));
        return 0;
    }
    fuzz::Require(clip.Value()->channels > 0 && clip.Value()->Samples().size() % clip.Value()->channels == 0);
    return 0;
}
