#pragma once
// The won level: books it (the scene's career level rises by one; a mission opens the
// next mission and keeps its stars), shows the new level, the level's score and the
// coins for the new level, and asks for an interstitial a second later. Continue
// plays the next level: the same scene loaded again.

#include "game/ui/ui_screen.h"

namespace game {

class LevelComplete : public UIScreen {
public:
    static constexpr float kAdDelay = 1.0f;

    /// The texts on "AchievmentBg"'s children "CareerText", "Score" and "CollectedCoins".
    engine::Ref<engine::Text> careerText;
    engine::Ref<engine::Text> scoreUI;
    engine::Ref<engine::Text> coinsUI;
    /// Optional: the stars a mission win earned, on a row shown only for missions.
    engine::Ref<engine::Text> starsText;
    engine::Ref<engine::SceneObject> starsRow;

    void ShowAds();
    void OnContinueButton();

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    void BookCareerLevel();
    void BookMission();
};

}  // namespace game
