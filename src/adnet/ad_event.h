#pragma once
// What the ad networks tell their callers: one event record for every kind of
// event, and the signal an ad object raises it through.

#include <string>

namespace adnet {

enum class AdFormat { Banner, Interstitial, RewardedVideo };

/// What a finished rewarded video grants; the house network grants one "coins".
struct Reward {
    std::string type;
    double amount = 0.0;
};

/// One event of an ad. `sender` names the ad (its format and ad unit id); `message`
/// is set for failed loads, `reward` for the rewarded event.
struct AdEvent {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    std::string message;
    Reward reward;
};

}  // namespace adnet
