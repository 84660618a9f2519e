/*
 * Copies two page settings of the build into the shared strings RATEUS and MOREAPPS, which stay
 * empty until LoadSettings has run.
 */
#include "base/global_strings.h"

#include "engine/runtime/settings.h"

namespace ironhawk {

void GlobalStringsContainer::LoadSettings(const ih::Settings& s) {
    RATEUS = s.String("/storePage");
    MOREAPPS = s.String("/publisherPage");
}

}  // namespace ironhawk
