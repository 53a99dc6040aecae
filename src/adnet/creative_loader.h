#pragma once
// Reads and checks creatives on a worker thread, off the main thread: every picture of
// a creative is read and decoded once to prove it sound (a row at a time, holding no
// picture), but only a banner's first stays decoded (it shows as soon as it loads). A full-screen creative waits as its PNG
// bytes, a few tens of KiB a picture in place of one or two MiB of pixels, and is
// decoded again on the worker when it is shown.
// One worker serves the process; it starts on the first request and is joined at exit.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <vector>

#include "adnet/catalogue.h"
#include "engine/core/result.h"
#include "engine/ui/ui_draw_list.h"

namespace adnet {

using EncodedPicture = std::shared_ptr<const std::vector<uint8_t>>;

struct DecodedCreative {
    Creative creative;
    /// A banner's picture, decoded (null for full-screen creatives).
    std::shared_ptr<const engine::UiTexture> firstFrame;
    /// Every picture as read from its file, in order (the first included).
    std::vector<EncodedPicture> pictures;
};

using DecodeResult = engine::Result<DecodedCreative>;
using FrameResult = engine::Result<std::shared_ptr<const engine::UiTexture>>;

class CreativeLoader {
public:
    /// Queues the reading and checking of every picture of `creative` (paths under
    /// `assetDirectory`). The result holds the first frame and the pictures, or
    /// "damaged file: ..." naming the first picture that could not be decoded.
    static std::shared_future<DecodeResult> Decode(Creative creative, std::filesystem::path assetDirectory);
    /// Queues the decoding of one picture already read; `name` names it in errors.
    static std::shared_future<FrameResult> DecodeFrame(EncodedPicture picture, std::string name);
};

/// The frames of a creative while it is shown, each once the worker has decoded it:
/// all are asked for when the show starts, and go with it.
class ShownFrames {
public:
    ShownFrames() = default;
    explicit ShownFrames(const DecodedCreative& creative);
    int Count() const { return static_cast<int>(m_frames.size()); }
    /// Frame `index`, or null if it could not be decoded. Waits for the worker when it is
    /// still decoding that frame, so what is shown never depends on the worker's timing.
    std::shared_ptr<const engine::UiTexture> Get(int index) const;

private:
    std::vector<std::shared_future<FrameResult>> m_frames;
};

}  // namespace adnet
