/*
 * Decides when the promotion is fetched again. CheckForDayUpdate is the entry point: it takes
 * today's date from the device, then runs CheckMonthChange before CheckForUpdate, because the
 * first may reset the stored day that the second compares with. State between runs lives in two
 * preference keys, the day of the last refresh and a counter.
 */
#include "services/update_manager.h"

#include "base/global_strings.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/device.h"
#include "engine/runtime/prefs.h"

namespace ironhawk {

namespace {

int LastDayOf(int month, int year) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            // Gregorian rule: 2024 and 2000 give 29, 1900 gives 28.
            return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
        default:
            return 31;
    }
}

}  // namespace

void UpdateManager::CheckForDayUpdate() {
    if (const ih::Device* d = ih::Device::Of(world())) {
        const ih::LocalDate today = d->Today();
        date = today.day;
        month = today.month;
        year_ = today.year;
    }
    ih::Prefs* p = ih::Prefs::Of(world());
    if (!p) {
        ih::log::Error("UpdateManager: no store; the refresh schedule is not kept");
        return;
    }
    // The first check only records today as the starting day; no refresh runs.
    if (!p->HasKey(Keys::DailyCounter)) {
        p->SetInt(Keys::DailyCounter, 0);
        p->SetInt(Keys::weeklyUpdate, date);
        p->Save();
        return;
    }
    CheckMonthChange();
    CheckForUpdate();
}

void UpdateManager::CheckMonthChange() {
    ih::Prefs* p = ih::Prefs::Of(world());
    // LastDayOf answers 31 for a month outside 1..12, so such values are stopped here.
    if (!p || month < 1 || month > 12) return;
    if (p->GetInt(Keys::weeklyUpdate, 0) == LastDayOf(month, year_))
        p->SetInt(Keys::weeklyUpdate, 0);
    p->Save();
}

void UpdateManager::CheckForUpdate() {
    ih::Prefs* p = ih::Prefs::Of(world());
    if (!p) return;
    const int32_t last = p->GetInt(Keys::weeklyUpdate, 0);
    // With 3 stored, day 9 gives 6 and waits, while day 10 gives 7 and refreshes.
    if (date != last && date - last >= 7) {
        RedownloadFile();
        p->SetInt(Keys::weeklyUpdate, date);
        p->Save();
    }
}

// Does not store the day; CheckForUpdate does that after the call, so a direct call leaves the
// schedule as it was.
void UpdateManager::RedownloadFile() {
    redownload.Invoke();
    UpdateDailyCounter();
}

void UpdateManager::UpdateDailyCounter() {
    ih::Prefs* p = ih::Prefs::Of(world());
    if (!p) return;
    // Runs through 0..6: after 6 comes 7 % 7 = 0.
    p->SetInt(Keys::DailyCounter, (p->GetInt(Keys::DailyCounter, 0) + 1) % 7);
    p->Save();
}

}  // namespace ironhawk
