#pragma once
// What the game may use of the ad networks: the primary network (banners,
// interstitials, rewarded videos, ad requests), the secondary video network, and the
// switches both obey. The house networks behind these headers serve the project's
// own catalogue; a store's networks would plug in behind the same declarations.

#include "adnet/ad_event.h"
#include "adnet/ad_request.h"
#include "adnet/ad_settings.h"
#include "adnet/ad_signal.h"
#include "adnet/banner.h"
#include "adnet/interstitial.h"
#include "adnet/primary_network.h"
#include "adnet/rewarded_video.h"
#include "adnet/video_network.h"
