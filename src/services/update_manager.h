#pragma once
// The weekly refresh of the promotion: the day of the month of the last refresh is stored, and
// a check 7 or more days later in the same month (or on day 7 or later after a month-end reset)
// runs `redownload`.
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

class UpdateManager : public ih::Component {
    IH_OBJECT(UpdateManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<UpdateManager>& t) {
        t.Field("redownload", &UpdateManager::redownload)
            .Op("CheckForDayUpdate", &UpdateManager::CheckForDayUpdate)
            .Op("RedownloadFile", &UpdateManager::RedownloadFile);
    }
    ih::EventList redownload;
    int32_t date = 1;   // today's day of the month
    int32_t month = 1;  // today's month, 1..12

    void CheckForDayUpdate();
    void CheckMonthChange();
    void CheckForUpdate();
    void RedownloadFile();
    void UpdateDailyCounter();

private:
    int32_t year_ = 1970;
};

}  // namespace ironhawk
