#include "services/velk_analytics_manager.h"

#include <climits>
#include <cmath>

#include "engine/core/log.h"

namespace ironhawk {

void VelkAnalyticsManager::reportGeneralEvent(const std::string&) {}
void ReportGeneralEventAndLog(const std::string& by, const std::string& event) {
    VelkAnalyticsManager::reportGeneralEvent(event);
    ih::log::Info("{}: {}", by, event);
}

void VelkAnalyticsManager::ratePopRateUsClicked() {}
void VelkAnalyticsManager::ratePopLaterClicked() {}
void VelkAnalyticsManager::reviveUsedFromPop() {}

void VelkAnalyticsManager::hudButtonPressed(const std::string& buttonName) {
    ih::log::Info("{}Press Reported", buttonName);
}

// A zero divisor gives 0 (there is no nearest multiple of 0 but 0 itself); a product outside
// the 32-bit range is clamped to it.
int VelkAnalyticsManager::RoundOff(int i, int roundTo) {
    if (roundTo == 0) return 0;
    const double q = std::nearbyint(double(i) / double(roundTo));  // to nearest, ties to even
    const double r = q * double(roundTo);
    if (r >= double(INT_MAX)) return INT_MAX;
    if (r <= double(INT_MIN)) return INT_MIN;
    return int(r);
}

void VelkAnalyticsManager::reportLevelStart(int) {}
void VelkAnalyticsManager::reportLevelComplete(int, int) {}
void VelkAnalyticsManager::reportLevelFail(int, int) {}

static void RoundOffTime(float time) {
    // A time that is not a finite 32-bit number of seconds has no whole-second value.
    if (!std::isfinite(time) || time >= 2147483648.0f || time <= -2147483649.0f) return;
    (void)VelkAnalyticsManager::RoundOff(int(time), 20);
}

void VelkAnalyticsManager::reportTimeAsRobot(float time) {
    RoundOffTime(time);
}
void VelkAnalyticsManager::reportTimeAsPlane(float time) {
    RoundOffTime(time);
}
void VelkAnalyticsManager::ratePopUpShown() {}
void VelkAnalyticsManager::healthFinishedReviveShown() {}
void VelkAnalyticsManager::reviveUsedFromFail() {}

}  // namespace ironhawk
