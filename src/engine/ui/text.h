#pragma once
// A text widget: the string it shows and how. The renderer draws it; game code
// only sets the text.

#include <string>

#include "engine/math/types.h"
#include "engine/scene/component.h"

namespace engine {

class Text : public Component {
public:
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float fontSize = 24.0f;
};

}  // namespace engine
