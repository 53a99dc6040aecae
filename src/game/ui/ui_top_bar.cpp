/*
 * Reads the score directly from the preferences and derives the coins from two stored level
 * numbers, so no separate coin total is used; values that change while the bar is up appear at its
 * next activation.
 */
#include "game/ui/ui_top_bar.h"

#include <cmath>

#include "game/core/app_constants.h"
#include "game/core/game_rules.h"
#include "game/core/stored_values.h"

namespace game {

void UITopBar::OnActivate() {
    if (engine::Text* text = score.Get()) text->text = std::to_string(engine::Preferences::GetInt(AppConstants::SCORES));
    // With 3 and 2 stored, levels is 5, which at 17 coins a level makes 85.
    const int levels = engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL, 1)) +
                       engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL, 2));
    const float total = static_cast<float>(levels) * static_cast<float>(rules::kCoinsPerLevel);
    // Rounding to an integer first keeps the text free of the six decimals that std::to_string
    // gives a float.
    if (engine::Text* text = coins.Get()) text->text = std::to_string(std::lround(total));
}

ENGINE_REGISTER(UITopBar, engine::Behaviour) { r.Field("score", &UITopBar::score).Field("coins", &UITopBar::coins); }

}  // namespace game
