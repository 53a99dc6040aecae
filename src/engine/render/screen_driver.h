#pragma once
// The engine's side of Screen: the window and the renderer keep its size up to date.

namespace engine {

class ScreenDriver {
public:
    /// Sizes that are not positive are ignored.
    static void SetSize(int width, int height);
};

}  // namespace engine
