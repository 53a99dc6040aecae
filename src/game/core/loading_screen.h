#pragma once
// The menu's loading screen: loads the chosen game scene in the background and
// shows the load's progress.

#include <memory>
#include <string>

#include "game/ui/ui_screen.h"

namespace game {

class LoadingScreen : public UIScreen {
public:
    engine::Ref<engine::Image> loadingBar;
    engine::Ref<engine::Text> loadingPercentageText;
    std::shared_ptr<engine::LoadOperation> async;
    std::string sceneName;

    /// Shows a load progress (0 to 0.9) as progress + 0.1 on the bar and as a percentage.
    void ShowProgress(float progress);

protected:
    void OnActivate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Routine Load();
};

}  // namespace game
