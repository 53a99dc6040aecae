#pragma once
// The frame counter overlay: frames a second, measured on unscaled time and shown in
// the top-left corner over everything but full-screen ads. The text changes twice a
// second at most, so the counter costs no allocation in the frames between.

#include <memory>
#include <string>

#include "engine/scene/behaviour.h"

namespace engine {

class SceneObject;
class Text;

class FrameCounter : public Behaviour {
public:
    /// Seconds of unscaled time each reading covers.
    float interval = 0.5f;

    /// Makes the overlay as an object kept across loads (its own canvas, sort order
    /// 29500: over the screens, under banners and full-screen ads), shown or hidden.
    static FrameCounter& Create(bool shown);
    /// The overlay the run made, or nullptr (a test stage without one).
    static FrameCounter* Instance();
    /// Shows or hides the overlay.
    void SetShown(bool shown);
    bool Shown() const;
    /// The last reading's text ("60 fps"); empty before the first.
    const std::string& Reading() const;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    Ref<Text> m_text;
    int m_frames = 0;
    double m_since = 0.0;
};

}  // namespace engine
