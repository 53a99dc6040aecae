#pragma once
// The splash scene: fills a bar over about three seconds, then loads the scene
// that follows its own in the build list.

#include "platform/engine.h"

namespace game {

class Splash : public engine::Behaviour {
public:
    engine::Ref<engine::Image> loadingBar;
    engine::Ref<engine::Text> loadingPercentageText;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Routine LoadNext();
};

}  // namespace game
