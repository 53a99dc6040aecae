#include "game/ui/interstitial.h"

namespace game {
namespace {

int g_requests = 0;

}  // namespace

void RequestInterstitial() { ++g_requests; }

int InterstitialRequests() { return g_requests; }

}  // namespace game
