#pragma once
// A drop-down: a click shows its list (the `template` object, kept inactive while
// closed) filled with one item per option, stacked from the list's top; a click on an
// item chooses it and closes the list, a press anywhere else closes it unchosen (that
// press does nothing more). An open list is drawn, and hit, above the rest of its
// canvas. onValueChanged runs with the chosen index (bindings without an argument
// receive it); the caption text shows the chosen option.

#include <string>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/scene/binding.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;
class SceneObject;
class Text;

class Dropdown : public Selectable {
public:
    Dropdown() = default;
    /// Copies the settings; the copy is closed.
    Dropdown(const Dropdown& other);

    std::vector<std::string> options;
    Ref<RectTransform> listTemplate;
    Ref<Text> captionText;
    /// Height of one item in canvas units.
    float itemHeight = 30.0f;
    Color itemColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color chosenItemColor{0.8f, 0.87f, 1.0f, 1.0f};
    Event onValueChanged;

    /// Always a valid index (0 when there are no options).
    int Value() const;
    void SetValue(int index);
    void SetValueWithoutNotify(int index);

    bool IsOpen() const { return m_open; }
    void Show();
    void Hide();
    /// The object the open list is drawn from (nullptr when there is none).
    SceneObject* ListObject() const;

    void OnClick(const PointerEvent& event) override;

protected:
    void OnActivate() override;
    void OnDisable() override;

private:
    void RefreshCaption();
    int m_value = 0;
    bool m_open = false;
    std::vector<Ref<SceneObject>> m_items;
};

/// One item of an open drop-down list (made by the drop-down).
class DropdownItem : public Selectable {
public:
    Ref<Dropdown> dropdown;
    int index = 0;

    void OnClick(const PointerEvent& event) override;
};

}  // namespace engine
