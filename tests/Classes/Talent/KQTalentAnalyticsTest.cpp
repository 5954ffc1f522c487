// The page names the talent screens report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Talent/KQResumeDetailsController.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

class KQTalentAnalyticsTest : public kqx::testing::PageNamesTest {};

// Each talent screen adds its row here.
std::vector<PageRow> pageRows() {
    return {
        {"resume details", makeScreen<KQResumeDetailsController>, "简历详情页"},
    };
}

TEST_F(KQTalentAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    signIn(kCompanyId, "1");
    expectPageNames(pageRows());
}

}  // namespace
