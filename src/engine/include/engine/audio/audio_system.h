#pragma once
// The listener's global pause, as the game sees it.

namespace engine {

class AudioSystem {
public:
    /// While paused, no source advances and the device is paused.
    static void SetPaused(bool paused);
    static bool IsPaused();
};

}  // namespace engine
