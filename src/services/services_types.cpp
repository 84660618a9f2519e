/*
 * Registers the component classes of the ads, analytics and promotion code, and one enum, with the
 * engine's type registry. A new component of this group needs its own line here; plain static
 * structs such as DrovanAdsHelperClass have none.
 */
#include "services/services_types.h"

#include "engine/core/reflection.h"
#include "services/analytics_manager.h"
#include "services/banner_panels.h"
#include "services/cp_plugin.h"
#include "services/cp_plugin_initializer.h"
#include "services/custom_ads_manager.h"
#include "services/drovan_ads_handler.h"
#include "services/level_complete_ad_showing.h"
#include "services/update_manager.h"

namespace ironhawk {

void RegisterServicesTypes() {
    ih::Types().Add<AnalyticsManager>();
    ih::Types().Add<CustomAdsManager>();
    ih::Types().Add<DrovanAdsHandler>();
    ih::Types().Add<ShowHideBanner>();
    ih::Types().Add<ShowHideMedRect>();
    ih::Types().Add<LevelCompleteAdShowing>();
    using Store = CPPluginInitializer::Store;
    // Pairs each enumerator with its text name; a value added to Store needs an entry here as
    // well.
    ih::Types().AddEnum<Store>(
        {{"Google", Store::Google}, {"Amazon", Store::Amazon}, {"Apple", Store::Apple}});
    ih::Types().Add<UpdateManager>();
    ih::Types().Add<CPPluginInitializer>();
    ih::Types().Add<CPPlugin>();
    ih::Types().Add<CrossPromotionEnableDisable>();
}

}  // namespace ironhawk
