#pragma once
// The size of what is drawn to, in pixels: the window's drawable size while a
// renderer runs, 1280 × 720 otherwise (headless).

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static float Aspect();
};

}  // namespace engine
