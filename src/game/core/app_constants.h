/*
 * Gives code that stores or reads preferences one shared spelling of each key. Changing a text
 * here would leave values already saved under the old key unread.
 */
#pragma once
// The preference keys. Each constant's text is its own name.

namespace game {

struct AppConstants {
    // Deleted because the struct only groups static constants.
    AppConstants() = delete;
    static constexpr const char* IS_FIRST_TIME = "IS_FIRST_TIME";
    static constexpr const char* INTERSTITIAL_AD = "INTERSTITIAL_AD";
    // Used alone for the highest open mission and, with a scene number added, for that scene's
    // career level.
    static constexpr const char* LEVEL = "LEVEL";
    static constexpr const char* IS_LOCKED_CAR2 = "IS_LOCKED_CAR2";
    static constexpr const char* IS_LOCKED_CAR3 = "IS_LOCKED_CAR3";
    static constexpr const char* IS_LOCKED_CAR4 = "IS_LOCKED_CAR4";
    static constexpr const char* IS_LOCKED_CAR5 = "IS_LOCKED_CAR5";
    static constexpr const char* IS_LOCKED_CAR6 = "IS_LOCKED_CAR6";
    static constexpr const char* IS_LOCKED_GUN2 = "IS_LOCKED_GUN2";
    static constexpr const char* IS_LOCKED_GUN3 = "IS_LOCKED_GUN3";
    // A prefix: the mission level's number is added, giving one entry per level.
    static constexpr const char* LEVEL_STARS = "LEVEL_STARS";
    static constexpr const char* LEVEL_REMAINING_TIME = "LEVEL_REMAINING_TIME";
    static constexpr const char* TOTAL_STARS = "TOTAL_STARS";
    static constexpr const char* SCORES = "SCORES";
};

}  // namespace game
