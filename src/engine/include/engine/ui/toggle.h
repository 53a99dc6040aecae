#pragma once
// A toggle: a click flips isOn; its graphic (the check mark) is enabled while on.
// onValueChanged runs with the new state (bindings without an argument receive it).

#include "engine/core/engine_object.h"
#include "engine/scene/binding.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
public:
    Ref<Image> graphic;
    Event onValueChanged;

    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnClick(const PointerEvent& event) override;

protected:
    void OnActivate() override;

private:
    void UpdateGraphic();
    bool m_isOn = true;
};

}  // namespace engine
