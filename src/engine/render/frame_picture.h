#pragma once
// What a frame would draw, and whether it must be drawn at all. FramePicture gathers
// the running scenes and the UI's draw list; its signature is a 64-bit digest of
// everything drawn (cameras, meshes with their materials and matrices, particles,
// lights, the render settings and the UI's quads). Two frames with the same signature
// draw the same picture, so RedrawGate lets the second go undrawn: a still menu costs
// no rendering. Works headless too (no GL is touched); a steady frame allocates nothing.

#include <cstdint>

#include "engine/render/render_scene.h"

namespace engine {

struct UiDrawList;

/// The digest of what `scene` (gathered this frame) and `ui` (nullptr: no UI) draw into
/// a window of width × height pixels.
uint64_t PictureSignature(const RenderScene& scene, const UiDrawList* ui, int width, int height);

class FramePicture {
public:
    /// Gathers this frame's scenes and the UI laid out for width × height pixels (from
    /// the renderer's UI source, when one is set) and returns the picture's signature.
    uint64_t Gather(int width, int height);
    const RenderScene& Scene() const { return m_scene; }
    /// The UI's quads this frame, or nullptr; valid until the next Gather.
    const UiDrawList* Ui() const { return m_ui; }

private:
    RenderScene m_scene;
    const UiDrawList* m_ui = nullptr;
};

/// Decides which frames are drawn: a frame whose picture equals the last one drawn is
/// skipped, unless a redraw was asked for (the window was uncovered, a screenshot).
class RedrawGate {
public:
    /// True when a frame with this signature must be drawn; counts drawn and skipped frames.
    bool ShouldDraw(uint64_t signature);
    /// The next frame is drawn whatever it shows.
    void Invalidate() { m_valid = false; }

    bool DrewLastFrame() const { return m_drewLast; }
    long DrawnFrames() const { return m_drawn; }
    long SkippedFrames() const { return m_skipped; }

private:
    uint64_t m_last = 0;
    bool m_valid = false;
    bool m_drewLast = false;
    long m_drawn = 0;
    long m_skipped = 0;
};

}  // namespace engine
