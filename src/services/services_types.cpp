#include "services/services_types.h"

#include "engine/core/reflection.h"
#include "services/analytics_manager.h"
#include "services/custom_ads_manager.h"
#include "services/drovan_ads_handler.h"

namespace ironhawk {

void RegisterServicesTypes() {
    ih::Types().Add<AnalyticsManager>();
    ih::Types().Add<CustomAdsManager>();
    ih::Types().Add<DrovanAdsHandler>();
}

}  // namespace ironhawk
