#pragma once
// Builds the widgets of the house ads: rectangles placed by anchors, images, texts.

#include <string>

#include "engine/math/types.h"
#include "engine/ui/text.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace adnet {

struct WidgetRect {
    engine::Vec2 anchorMin{0.0f};
    engine::Vec2 anchorMax{1.0f};
    engine::Vec2 pivot{0.5f};
    engine::Vec2 position{0.0f};
    engine::Vec2 size{0.0f};
};

/// A child object under `parent` with a RectTransform set from `rect`.
engine::SceneObject& AddWidget(engine::SceneObject& parent, const char* name, const WidgetRect& rect);
engine::Image& AddImage(engine::SceneObject& object, engine::Color color);
engine::Text& AddText(engine::SceneObject& object, const std::string& text, float size,
                      engine::TextAnchor alignment, engine::Color color = {1.0f, 1.0f, 1.0f, 1.0f});

}  // namespace adnet
