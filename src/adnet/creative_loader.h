#pragma once
// Decodes creatives on a worker thread: the pictures of a creative become UI
// textures off the main thread, and the caller collects the result when it is due.
// One worker serves the process; it starts on the first request and is joined at exit.

#include <filesystem>
#include <future>
#include <memory>
#include <vector>

#include "adnet/catalogue.h"
#include "engine/core/result.h"
#include "engine/ui/ui_draw_list.h"

namespace adnet {

struct DecodedCreative {
    Creative creative;
    /// One texture per picture, in order.
    std::vector<std::shared_ptr<const engine::UiTexture>> frames;
};

using DecodeResult = engine::Result<DecodedCreative>;

class CreativeLoader {
public:
    /// Queues the decoding of every picture of `creative` (paths under
    /// `assetDirectory`). The result holds the textures, or "damaged file: ..." naming
    /// the first picture that could not be decoded.
    static std::shared_future<DecodeResult> Decode(Creative creative, std::filesystem::path assetDirectory);
};

}  // namespace adnet
