/*
 * Keeps a chosen index into a list of options and builds the pop-up list afresh each time it
 * opens. Show activates the template object and creates one item per option under it; Hide
 * destroys those items and deactivates the template. A click on an item goes back to its dropdown,
 * which closes and then takes the new value. Value changes refresh the caption, and m_open keeps
 * Show and Hide from running twice in a row.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/scene/destroy.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

// The open state and the created items stay with the source; a copy takes only the settings and
// the chosen index.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other),
      options(other.options),
      listTemplate(other.listTemplate),
      captionText(other.captionText),
      itemHeight(other.itemHeight),
      itemColor(other.itemColor),
      chosenItemColor(other.chosenItemColor),
      onValueChanged(other.onValueChanged),
      m_value(other.m_value) {}

int Dropdown::Value() const {
    if (options.empty()) return 0;
    // Clamped on reading, while m_value keeps what was set: 5 with three options reads as 2, and
    // as 5 once there are six.
    return std::clamp(m_value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = Value();
    SetValueWithoutNotify(index);
    // Compares clamped values, so with three options and the last one chosen, SetValue(7) raises
    // no event.
    if (Value() != before) InvokeWith(onValueChanged, Value());
}

void Dropdown::SetValueWithoutNotify(int index) {
    m_value = index;
    RefreshCaption();
}

SceneObject* Dropdown::ListObject() const {
    const RectTransform* list = listTemplate.Get();
    return list ? &list->Owner() : nullptr;
}

void Dropdown::Show() {
    SceneObject* list = ListObject();
    if (m_open || !list || !IsActiveAndEnabled()) return;
    m_open = true;
    UiSystem::SetListOpen(*this, true);
    list->SetActive(true);
    const Text* caption = captionText.Get();
    for (size_t i = 0; i < options.size(); ++i) {
        SceneObject& item = SceneObject::Create("Item " + std::to_string(i), list);
        auto& rect = item.AddComponent<RectTransform>();
        rect.anchorMin = {0.0f, 1.0f};
        rect.anchorMax = {1.0f, 1.0f};
        rect.pivot = {0.5f, 1.0f};
        rect.sizeDelta = {0.0f, itemHeight};
        // Anchor and pivot sit on the top edge and y points up, so rows stack downwards: at a
        // height of 30, item 2 lies at -60.
        rect.anchoredPosition = {0.0f, -itemHeight * static_cast<float>(i)};
        auto& background = item.AddComponent<Image>();
        background.color = static_cast<int>(i) == Value() ? chosenItemColor : itemColor;
        auto& choice = item.AddComponent<DropdownItem>();
        choice.dropdown = this;
        choice.index = static_cast<int>(i);

        SceneObject& label = SceneObject::Create("Label", &item);
        auto& labelRect = label.AddComponent<RectTransform>();
        labelRect.anchorMin = Vec2{0.0f};
        labelRect.anchorMax = Vec2{1.0f};
        labelRect.sizeDelta = {-16.0f, 0.0f};  // a margin of 8 on each side
        auto& text = label.AddComponent<Text>();
        if (caption) {
            text.font = caption->font;
            text.fontSize = caption->fontSize;
            text.color = caption->color;
        } else {
            text.color = {0.1f, 0.1f, 0.1f, 1.0f};
            text.fontSize = itemHeight * 0.6f;
        }
        text.alignment = TextAnchor::MiddleLeft;
        text.text = options[i];
        m_items.emplace_back(&item);
    }
}

void Dropdown::Hide() {
    if (!m_open) return;
    m_open = false;
    UiSystem::SetListOpen(*this, false);
    // An item may already be gone, so each reference is checked before it is destroyed.
    for (const Ref<SceneObject>& item : m_items)
        if (SceneObject* object = item.Get()) Destroy(*object);
    m_items.clear();
    // Not while the scene is being torn down: its objects are already on their way out.
    if (SceneObject* list = ListObject(); list && !list->IsPendingDestroy()) list->SetActive(false);
}

void Dropdown::OnClick(const PointerEvent&) {
    if (m_open) Hide();
    else Show();
}

void Dropdown::OnActivate() {
    Selectable::OnActivate();
    // The list is shown only while open.
    if (SceneObject* list = ListObject(); list && !m_open && list->ActiveSelf()) list->SetActive(false);
    RefreshCaption();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // Closing here keeps a disabled dropdown from staying marked as open in UiSystem.
    Hide();
}

void Dropdown::RefreshCaption() {
    if (Text* caption = captionText.Get())
        caption->text = options.empty() ? std::string() : options[static_cast<size_t>(Value())];
}

void DropdownItem::OnClick(const PointerEvent&) {
    Dropdown* owner = dropdown.Get();
    if (!owner) return;
    const int chosen = index;  // Hide destroys this item
    owner->Hide();
    // Set after closing, so onValueChanged handlers run with the list already hidden.
    owner->SetValue(chosen);
}

// The "value" property goes through SetValueWithoutNotify, so setting it this way raises no event,
// whereas the SetValue operation does when the value changes.
ENGINE_REGISTER(Dropdown, Selectable) {
    r.Field("options", &Dropdown::options)
        .Property("value", &Dropdown::SetValueWithoutNotify)
        .Field("template", &Dropdown::listTemplate)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("itemColor", &Dropdown::itemColor)
        .Field("chosenItemColor", &Dropdown::chosenItemColor)
        .Field("onValueChanged", &Dropdown::onValueChanged);
    r.Operation("Show", &Dropdown::Show).Operation("Hide", &Dropdown::Hide).Operation("SetValue", &Dropdown::SetValue);
}

ENGINE_REGISTER(DropdownItem, Selectable) {}

}  // namespace engine
