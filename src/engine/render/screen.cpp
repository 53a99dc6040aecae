/*
 * Holds the one window size that Screen's getters read and ScreenDriver::SetSize replaces; because
 * only positive sizes are stored, Aspect never divides by zero.
 */
#include "engine/render/screen.h"
#include "engine/render/screen_driver.h"

namespace engine {
namespace {

int g_width = 1280;
int g_height = 720;

}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
float Screen::Aspect() { return static_cast<float>(g_width) / static_cast<float>(g_height); }

void ScreenDriver::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    g_width = width;
    g_height = height;
}

}  // namespace engine
