#pragma once
// Plays a flip-book of pictures in the image widget on its object: each frame shown
// after a wait of frameDuration seconds of scaled time, once, in a loop, or back and
// forth. Plays while the component is enabled and its object active; each enabling
// starts it afresh.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace game {

class SpriteAnimation : public engine::Behaviour {
public:
    enum class LoopType : int32_t { none = 0, loop = 1, pingPong = 2 };

    /// The frames, in order: image files under the assets.
    std::vector<std::string> sprites;
    /// Seconds of scaled time before each frame.
    float frameDuration = 0.0f;
    LoopType loopType = LoopType::none;
    /// Starts playing each time the component becomes enabled.
    bool isAutoStart = true;
    /// Removes this component (not its object) destructionDelay seconds after each
    /// enabling; the picture shown last stays.
    bool automaticDestroy = false;
    float destructionDelay = 5.0f;
    /// Where the frames are shown: the Image on the same object, taken at creation.
    engine::Ref<engine::Image> ThisImage;

    /// Takes ThisImage; an object without an Image is a scene-data error, logged.
    void OnCreate() override;
    void OnActivate() override;
    void OnDisable() override;
    /// The animation routine. `none` shows frames 0 to L−1 and ends; `loop` repeats
    /// them; `pingPong` runs 1, …, L−1, L−2, …, 0 and repeats (frame 0 is not shown by
    /// the first pass). A loop without frames, or a ping-pong with fewer than two, has
    /// nothing to wait for: it is reported once and ends instead of spinning forever.
    engine::Routine StartAnimation();

private:
    void Show(size_t frame);
    bool PlayableLoop();
};

}  // namespace game
