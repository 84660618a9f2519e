#pragma once
// Names shared by several parts of the game: store keys and scene names.
#include <string>

namespace ih {
class Settings;
}

namespace ironhawk {

struct GlobalStringsContainer {
    static inline const std::string UnlockedLevelCount = "LevelsUnlocked";
    static inline const std::string MAINMENU = "MainMenu";
    static inline const std::string GAMEPLAY = "GamePlayWithBike";
    // The app's own store page and the publisher's page: settings of the build.
    static inline std::string RATEUS;
    static inline std::string MOREAPPS;

    static void LoadSettings(const ih::Settings& s);
};

// The humanoid enemies' animation parameters.
struct VelkConstantManager {
    static inline const std::string idle = "idle";
    static inline const std::string walk = "walk";
    static inline const std::string shoot = "shoot";
    static inline const std::string dead = "dead";
};

struct Constants {
    static inline const std::string highestLevel = "HighestLevel";
};

// Keys of the persistent key-value store (all integer values).
namespace Keys {
inline const std::string Tu = "Tu";                      // tutorial done (1)
inline const std::string CurrentScene = "CurrentScene";  // index of the next scenario scene
inline const std::string seqComp = "seqComp";            // scenario list completed once in order
inline const std::string Rate = "Rate";                  // player pressed the rate button
inline const std::string LevelsUnlocked = "LevelsUnlocked";
inline const std::string HighestLevel = "HighestLevel";
inline const std::string CurrentLevelNo = "CurrentLevelNo";
inline const std::string TermsShown = "TermsShown";
inline const std::string userConsent = "userConsent";
inline const std::string DailyCounter = "DailyCounter";
inline const std::string weeklyUpdate = "weeklyUpdate";
inline const std::string adImageLoadSequence = "adImageLoadSequence";
}  // namespace Keys

}  // namespace ironhawk
