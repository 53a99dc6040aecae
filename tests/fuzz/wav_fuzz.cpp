// WAV sounds: any bytes decode to whole frames or are refused naming the file.

#include "engine/audio/audio_clip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = engine::AudioClip::DecodeWav(fuzz::Bytes(data, size), "sounds/fuzz.wav");
    if (!clip) {
        fuzz::Require(clip.ErrorText().starts_with("sounds/fuzz.wav: "));
        return 0;
    }
    fuzz::Require(clip.Value()->channels > 0 && clip.Value()->Samples().size() % clip.Value()->channels == 0);
    return 0;
}
