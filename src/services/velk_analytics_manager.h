#pragma once
// The game's event vocabulary in one place. Every part reports through it; apart from the
// HUD-button log line these operations record nothing and send nothing.
#include <string>

namespace ironhawk {

struct VelkAnalyticsManager {
    static void reportGeneralEvent(const std::string& generalEventString);
    static void ratePopRateUsClicked();
    static void ratePopLaterClicked();
    static void reviveUsedFromPop();
    // Writes the button's name followed by "Press Reported" to the debug log.
    static void hudButtonPressed(const std::string& buttonName);
    // i / roundTo rounded to the nearest integer, halves to even, times roundTo.
    static int RoundOff(int i, int roundTo);

    static void reportLevelStart(int levelNo);
    static void reportLevelComplete(int levelNo, int timeTaken);
    static void reportLevelFail(int levelNo, int timeTaken);
    // RoundOff of the time truncated to whole seconds, with 20; the result is discarded.
    static void reportTimeAsRobot(float time);
    static void reportTimeAsPlane(float time);
    static void ratePopUpShown();
    static void healthFinishedReviveShown();
    static void reviveUsedFromFail();
};

// Passes a general event to the facade and writes it as a debug log line "<entity>: <event>",
// so that events the facade keeps to itself can still be read in the log and the trace.
void ReportGeneralEventAndLog(const std::string& by, const std::string& event);

}  // namespace ironhawk
