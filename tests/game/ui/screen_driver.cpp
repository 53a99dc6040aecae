/*
 * Turns a widget's path into input at its place on the screen. Click finds the widget with
 * ObjectAt, aims at CentreOf and sends the press and the release as engine events with a frame
 * after each, so what the click hits depends on the layout. Frames come from the caller's Stage,
 * which must outlive the driver.
 */
#include "screen_driver.h"

namespace test {

engine::SceneObject* ObjectAt(std::string_view path) {
    size_t slash = path.find('/');
    engine::SceneObject* at = engine::SceneObject::Find(path.substr(0, slash));
    // For "A/B/C" this finds root A, then child B, then C; the last name has no slash after it,
    // which ends the loop.
    while (at && slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
        slash = path.find('/');
        at = at->FindChild(path.substr(0, slash));
    }
    return at;
}

engine::Vec2 CentreOf(const engine::SceneObject& widget) {
    const auto* rect = widget.GetComponent<engine::RectTransform>();
    // Without a rectangle the point is (-1, -1), outside the window.
    if (!rect) return engine::Vec2{-1.0f};
    const auto corners = rect->ScreenCorners();
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

game::SCREEN_NAME ScreenDriver::Click(std::string_view path, Pointer pointer, double settle) {
    const engine::SceneObject* widget = ObjectAt(path);
    EXPECT_NE(widget, nullptr) << "no widget at " << path;
    if (!widget) return Current();
    const engine::Vec2 at = CentreOf(*widget);
    if (pointer == Pointer::Mouse) {
        engine::Input::MouseMoveEvent(at);
        engine::Input::MouseButtonEvent(engine::MouseButton::Left, true);
        m_stage.Frames(1);
        engine::Input::MouseButtonEvent(engine::MouseButton::Left, false);
    } else {
        // Each tap gets a new finger id, starting at 1.
        const int finger = ++m_finger;
        engine::Input::TouchEvent(finger, at, engine::TouchPhase::Began);
        m_stage.Frames(1);
        engine::Input::TouchEvent(finger, at, engine::TouchPhase::Ended);
    }
    m_stage.Frames(1);
    // Read before the settling time, during which the screen may change again.
    const game::SCREEN_NAME shown = Current();
    m_stage.RunFor(settle);
    return shown;
}

bool ScreenDriver::WaitForScene(std::string_view scene, double seconds) {
    for (double waited = 0.0; waited < seconds; waited += m_stage.FrameTime()) {
        if (engine::SceneManager::ActiveSceneName() == scene) return true;
        m_stage.Frames(1);
    }
    // The last frame run may have brought the scene.
    return engine::SceneManager::ActiveSceneName() == scene;
}

game::SCREEN_NAME ScreenDriver::Current() const {
    const game::UIManager* ui = game::GameManager::UI.Get();
    return ui ? ui->CurrentScreen : game::SCREEN_NAME::MAIN_MENU;
}

}  // namespace test
