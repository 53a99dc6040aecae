#pragma once
// A slider: a value in [minValue, maxValue] (whole numbers optionally) set by
// pressing or dragging along its track. The track is the parent rectangle of the
// handle (else of the fill, else the slider's own); the fill rectangle's anchors grow
// with the value and the handle's anchors follow it. onValueChanged runs with the new
// value (bindings without an argument receive it) whenever the value changes.

#include <cstdint>

#include "engine/core/engine_object.h"
#include "engine/scene/binding.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

enum class SliderDirection : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event onValueChanged;

    /// Always within the range (and whole when wholeNumbers), even after the range changed.
    float Value() const { return Constrain(m_value); }
    void SetValue(float value);
    /// Sets the value without running onValueChanged (scene files set it this way).
    void SetValueWithoutNotify(float value);
    /// The value as a fraction of the range, 0 at minValue.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);

    /// Moves the fill and handle anchors to the value (the layout does it every time).
    void UpdateVisuals();

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

private:
    float Constrain(float value) const;
    void SetFromPointer(const PointerEvent& event);

    float m_value = 0.0f;
};

}  // namespace engine
