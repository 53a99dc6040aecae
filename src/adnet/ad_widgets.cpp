/*
 * Creates the objects and components that ads are drawn with. AddWidget makes the placed
 * rectangle, then AddImage or AddText puts content on it; each returns what it made, so the caller
 * can go on to set properties that have no parameter here.
 */
#include "adnet/ad_widgets.h"

#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace adnet {

engine::SceneObject& AddWidget(engine::SceneObject& parent, const char* name, const WidgetRect& rect) {
    engine::SceneObject& object = engine::SceneObject::Create(name, &parent);
    auto& transform = object.AddComponent<engine::RectTransform>();
    transform.anchorMin = rect.anchorMin;
    transform.anchorMax = rect.anchorMax;
    transform.pivot = rect.pivot;
    transform.anchoredPosition = rect.position;
    transform.sizeDelta = rect.size;
    return object;
}

engine::Image& AddImage(engine::SceneObject& object, engine::Color color) {
    auto& image = object.AddComponent<engine::Image>();
    image.color = color;
    return image;
}

engine::Text& AddText(engine::SceneObject& object, const std::string& text, float size, engine::TextAnchor alignment,
                      engine::Color color) {
    auto& widget = object.AddComponent<engine::Text>();
    widget.text = text;
    widget.fontSize = size;
    widget.alignment = alignment;
    widget.color = color;
    // Text wraps unless the caller turns it off afterwards, as the banner does for its headline.
    widget.wrap = true;
    return widget;
}

}  // namespace adnet
