// The shared names: the store pages come from the build's settings.
#include "base/global_strings.h"

#include <gtest/gtest.h>

#include "engine/runtime/settings.h"

namespace {

using ironhawk::GlobalStringsContainer;

TEST(GlobalStrings, StorePagesAreTheBuildsSettings) {
    ih::Settings s;
    std::vector<std::string> errors;
    ASSERT_TRUE(s.Load(std::string(IH_SOURCE_DIR) + "/content/settings.json", errors));
    GlobalStringsContainer::LoadSettings(s);
    EXPECT_EQ(GlobalStringsContainer::RATEUS, s.String("/storePage"));
    EXPECT_EQ(GlobalStringsContainer::MOREAPPS, s.String("/publisherPage"));
    EXPECT_TRUE(ih::IsWebAddress(GlobalStringsContainer::RATEUS));
    EXPECT_TRUE(ih::IsWebAddress(GlobalStringsContainer::MOREAPPS));
    EXPECT_NE(GlobalStringsContainer::RATEUS, GlobalStringsContainer::MOREAPPS);

    ih::Settings none;  // a build without them: empty, not stale
    GlobalStringsContainer::LoadSettings(none);
    EXPECT_EQ(GlobalStringsContainer::RATEUS, "");
    EXPECT_EQ(GlobalStringsContainer::MOREAPPS, "");
}

}  // namespace
